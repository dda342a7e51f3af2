// lessonc: the lesson compiler. Turns lesson and menu sources into the tutor's
// data files and back.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/authoring.h"
#include "tools/course_build.h"
#include "tools/sections.h"

namespace {

void Usage(FILE* out) {
  std::fputs(
      "Usage:\n"
      "  lessonc encode IN OUT            one section: IN's bytes as length + LZHUF stream\n"
      "  lessonc decode FILE [--offset N] the section at byte N (default 0) to standard output\n"
      "  lessonc build --class N -o DIR MENU LESSON...\n"
      "                                   a class's menu source and lesson sources (files, or\n"
      "                                   folders of *.les files) into DIR/N00.ovl and DIR/N00.cod,\n"
      "                                   after the same check as `check`\n"
      "  lessonc check [--lang ru|en] CLASSDIR | MENU LESSON...\n"
      "                                   every problem of the sources with file and line\n"
      "  lessonc unpack MENUFILE LESSONFILE DIR\n"
      "                                   data files back to sources (menu.txt, lesson-NN.les)\n"
      "  lessonc try LESSON [TUTOR OPTIONS]\n"
      "                                   the lesson alone in a throw-away course, in the tutor\n",
      out);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "lessonc: %s\n", message.c_str());
  return 1;
}

bool ParseOffset(const char* text, size_t& value) {
  if (!*text) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (*end || errno || text[0] == '-') return false;
  value = static_cast<size_t>(v);
  return true;
}

int Encode(int argc, char** argv) {
  if (argc != 2) {
    Usage(stderr);
    return 2;
  }
  std::vector<uint8_t> in;
  std::string error;
  if (!lessonc::ReadWholeFile(argv[0], in, error)) return Fail(error);
  const std::string tooLong = lessonc::SectionLimitError(in.size(), std::string(argv[0]) + " holds");
  if (!tooLong.empty()) return Fail(tooLong);
  if (!lessonc::WriteWholeFile(argv[1], lessonc::MakeSection(in.data(), in.size()), error))
    return Fail(error);
  return 0;
}

int Decode(int argc, char** argv) {
  const char* file = nullptr;
  size_t offset = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--offset") == 0 && i + 1 < argc) {
      if (!ParseOffset(argv[++i], offset)) return Fail(std::string("bad offset: ") + argv[i]);
    } else if (!file && argv[i][0] != '-') {
      file = argv[i];
    } else {
      Usage(stderr);
      return 2;
    }
  }
  if (!file) {
    Usage(stderr);
    return 2;
  }
  std::vector<uint8_t> bytes, out;
  std::string error;
  if (!lessonc::ReadWholeFile(file, bytes, error)) return Fail(error);
  if (!lessonc::DecodeSectionAt(bytes, offset, out, error)) return Fail(std::string(file) + ": " + error);
  if (!out.empty() && std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
    return Fail("write error on standard output");
  return std::fflush(stdout) == 0 ? 0 : Fail("write error on standard output");
}

int Build(int argc, char** argv) {
  std::string outDir, menu;
  int classNumber = 0;
  std::vector<std::string> lessons;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (a == "--class" && i + 1 < argc) {
      const std::string v = argv[++i];
      if (v.size() != 1 || v[0] < '5' || v[0] > '9') return Fail("--class takes a class from 5 to 9");
      classNumber = v[0] - '0';
    } else if (!a.empty() && a[0] == '-') {
      Usage(stderr);
      return 2;
    } else if (menu.empty()) {
      menu = a;
    } else {
      lessons.push_back(a);
    }
  }
  if (outDir.empty() || menu.empty() || classNumber == 0) {
    Usage(stderr);
    return 2;
  }
  lessonc::Diagnostics diag;
  const std::vector<std::string> files = lessonc::ExpandLessonPaths(lessons, diag);
  lessonc::CheckReport report;
  lessonc::CheckClass(menu, files, report);
  if (lessonc::PrintReport(report, lessonc::LangFromEnvironment(), stderr) != 0) return 1;
  lessonc::BuiltClass built;
  const bool ok = lessonc::BuildClass(menu, files, built, diag);
  for (const std::string& w : diag.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  for (const std::string& e : diag.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!ok) return 1;
  const std::string base = outDir + "/" + std::to_string(classNumber) + "00";
  std::string error;
  // The lesson file first: a crash between the two renames leaves the old menu
  // over the new lessons (docs/security.md).
  if (!lessonc::WriteFilesTogether({{base + ".cod", &built.lessonFile}, {base + ".ovl", &built.menuFile}},
                                   error))
    return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h") {
    Usage(stdout);
    return 0;
  }
  if (cmd == "encode") return Encode(argc - 2, argv + 2);
  if (cmd == "decode") return Decode(argc - 2, argv + 2);
  if (cmd == "build") return Build(argc - 2, argv + 2);
  if (cmd == "check") return lessonc::CheckCommand(argc - 2, argv + 2);
  if (cmd == "unpack") return lessonc::UnpackCommand(argc - 2, argv + 2);
  if (cmd == "try") return lessonc::TryCommand(argc - 2, argv + 2, argv[0]);
  Usage(stderr);
  return 2;
}
