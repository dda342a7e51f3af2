// lessonc: the lesson compiler. Turns lesson and menu sources into the tutor's
// data files and back.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/sections.h"

namespace {

void Usage(FILE* out) {
  std::fputs(
      "Usage:\n"
      "  lessonc encode IN OUT            one section: IN's bytes as length + LZHUF stream\n"
      "  lessonc decode FILE [--offset N] the section at byte N (default 0) to standard output\n",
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
  if (in.size() > 0xFFFFFFFFu) return Fail(std::string(argv[0]) + ": too large for a section");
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
  Usage(stderr);
  return 2;
}
