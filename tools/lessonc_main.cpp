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
#include "tools/try_lesson.h"

namespace {

// One subcommand: its usage lines in both languages and what runs it. A command
// whose `ownHelp` is set answers --help itself.
struct Command {
  const char* name;
  const char* usageEn;
  const char* usageRu;
  int (*run)(int argc, char** argv);
  bool ownHelp = false;
};

const Command* FindCommand(const std::string& name);
bool Russian() {
  return lessonc::LangFromEnvironment() == lessonc::Lang::Ru;
}

void CommandUsage(const char* name, FILE* out) {
  const Command* c = FindCommand(name);
  std::fprintf(out, "%s", Russian() ? c->usageRu : c->usageEn);
}

// A wrong command line of a subcommand: its usage on standard error, status 2.
int UsageError(const char* name) {
  CommandUsage(name, stderr);
  return 2;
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
  if (argc != 2) return UsageError("encode");
  std::vector<uint8_t> in;
  std::string error;
  if (!lessonc::ReadWholeFile(argv[0], in, error)) return Fail(error);
  const std::string tooLong =
      lessonc::SectionLimitError(in.size(), std::string(argv[0]) + " holds");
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
      return UsageError("decode");
    }
  }
  if (!file) return UsageError("decode");
  std::vector<uint8_t> bytes, out;
  std::string error;
  if (!lessonc::ReadWholeFile(file, bytes, error)) return Fail(error);
  if (!lessonc::DecodeSectionAt(bytes, offset, out, error))
    return Fail(std::string(file) + ": " + error);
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
      if (v.size() != 1 || v[0] < '5' || v[0] > '9')
        return Fail("--class takes a class from 5 to 9");
      classNumber = v[0] - '0';
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr,
                   Russian() ? "lessonc build: неизвестный ключ '%s'\n"
                             : "lessonc build: unknown option '%s'\n",
                   a.c_str());
      return UsageError("build");
    } else if (menu.empty()) {
      menu = a;
    } else {
      lessons.push_back(a);
    }
  }
  if (outDir.empty() || menu.empty() || classNumber == 0) return UsageError("build");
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
  if (!lessonc::WriteFilesTogether(
          {{base + ".cod", &built.lessonFile}, {base + ".ovl", &built.menuFile}}, error))
    return Fail(error);
  return 0;
}

const char* argv0 = "lessonc";

int Check(int argc, char** argv) {
  return lessonc::CheckCommand(argc, argv);
}
int Unpack(int argc, char** argv) {
  return lessonc::UnpackCommand(argc, argv);
}
int Try(int argc, char** argv) {
  return lessonc::TryCommand(argc, argv, argv0);
}
int Preview(int argc, char** argv) {
  return lessonc::PreviewCommand(argc, argv, argv0);
}

const Command kCommands[] = {
    {"check",
     "  lessonc check [--lang ru|en] [--strict] CLASSDIR... | MENU LESSON...\n"
     "      every problem of the sources with file and line\n",
     "  lessonc check [--lang ru|en] [--strict] ПАПКА_КЛАССА... | МЕНЮ УРОК...\n"
     "      все ошибки исходных текстов с файлом и строкой\n",
     Check, true},
    {"build",
     "  lessonc build --class N -o DIR MENU LESSON...\n"
     "      a class's menu and lesson sources (files, or folders of *.les files) into\n"
     "      DIR/N00.ovl and DIR/N00.cod, after the same check as `check`\n",
     "  lessonc build --class N -o ПАПКА МЕНЮ УРОК...\n"
     "      меню и уроки класса (файлы или папки файлов *.les) в ПАПКА/N00.ovl и\n"
     "      ПАПКА/N00.cod, после той же проверки, что и `check`\n",
     Build},
    {"try",
     "  lessonc try LESSON.les [--from-start] [TUTOR OPTIONS...]\n"
     "      the lesson opened at once in the tutor (--from-start: title, name and class\n"
     "      first); other options go to the tutor, e.g. --terminal or --headless KEYS\n",
     "  lessonc try УРОК.les [--from-start] [КЛЮЧИ ТРЕНАЖЁРА...]\n"
     "      урок сразу открывается в тренажёре (--from-start: сначала заставка, имя и\n"
     "      класс); прочие ключи идут тренажёру, например --terminal или --headless ФАЙЛ\n",
     Try},
    {"preview",
     "  lessonc preview LESSON.les -o DIR [--keys KEYFILE | --wrong]\n"
     "      a PNG picture of every screen of the lesson (DIR/NNNN.png), every task\n"
     "      answered right (the keys are worked out from the lesson); --keys: the keys of\n"
     "      KEYFILE (a headless key script) instead; --wrong: Enter at every stop, so\n"
     "      every task is answered wrong and its wrong-answer screens show\n",
     "  lessonc preview УРОК.les -o ПАПКА [--keys ФАЙЛ | --wrong]\n"
     "      картинка PNG каждого экрана урока (ПАПКА/NNNN.png), все задания решены\n"
     "      верно (клавиши выводятся из урока); --keys: вместо них клавиши из ФАЙЛА\n"
     "      (сценарий без экрана); --wrong: Enter на каждой остановке, все задания\n"
     "      решены неверно и видны экраны неверных ответов\n",
     Preview},
    {"unpack",
     "  lessonc unpack MENUFILE LESSONFILE DIR\n"
     "      course files back to sources (menu.txt, lesson-NN.les)\n",
     "  lessonc unpack ФАЙЛ_МЕНЮ ФАЙЛ_УРОКОВ ПАПКА\n"
     "      файлы курса обратно в исходные тексты (menu.txt, lesson-NN.les)\n",
     Unpack},
    {"encode",
     "  lessonc encode IN OUT\n"
     "      one section: IN's bytes as length + LZHUF stream\n",
     "  lessonc encode ВХОД ВЫХОД\n"
     "      один раздел: байты ВХОДА как длина и поток LZHUF\n",
     Encode},
    {"decode",
     "  lessonc decode FILE [--offset N]\n"
     "      the section at byte N (default 0) to standard output\n",
     "  lessonc decode ФАЙЛ [--offset N]\n"
     "      раздел с байта N (по умолчанию 0) на стандартный вывод\n",
     Decode},
};

const Command* FindCommand(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

void Usage(FILE* out) {
  const bool ru = Russian();
  std::fputs(ru ? "Запуск: lessonc КОМАНДА [ПАРАМЕТРЫ]\n"
                  "Собирает, проверяет, пробует и показывает уроки тренажёра.\n\n"
                : "Usage: lessonc COMMAND [ARGUMENTS]\n"
                  "Builds, checks, tries and previews the tutor's lessons.\n\n",
             out);
  for (const Command& c : kCommands) std::fputs(ru ? c.usageRu : c.usageEn, out);
  std::fputs(ru ? "\n  lessonc КОМАНДА --help   ключи команды\n"
                  "  lessonc --help, --version\n"
                : "\n  lessonc COMMAND --help   that command's options\n"
                  "  lessonc --help, --version\n",
             out);
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 0; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  argv0 = argv[0];
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    Usage(stdout);
    return 0;
  }
  if (cmd == "--version") {
    std::printf("lessonc %s\n", TUTOR_VERSION);
    return 0;
  }
  const Command* c = FindCommand(cmd);
  if (!c) {
    std::fprintf(stderr,
                 Russian() ? "lessonc: неизвестная команда '%s'\nСправка: lessonc --help\n"
                           : "lessonc: unknown command '%s'\nTry 'lessonc --help'.\n",
                 cmd.c_str());
    return 2;
  }
  // `try` hands everything after the lesson to the tutor, so only its own --help counts.
  const bool tryPassesOn = cmd == "try" && argc > 2 && argv[2][0] != '-';
  if (!c->ownHelp && !tryPassesOn && AsksForHelp(argc - 2, argv + 2)) {
    CommandUsage(c->name, stdout);
    return 0;
  }
  return c->run(argc - 2, argv + 2);
}
