#include "platform/program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/bioskey.h"
#include "platform/config.h"
#include "platform/crt.h"
#include "platform/dosfile.h"
#include "platform/dosmem.h"
#include "platform/frontend.h"
#include "platform/places.h"
#include "platform/random.h"
#include "platform/textmode.h"

#ifndef TUTOR_VERSION
#define TUTOR_VERSION "0.1.0"
#endif

namespace platform {

namespace {
std::unique_ptr<FrontEnd> active;
bool headless = false;
std::string programName = "tutor";

void Usage(FILE* out, const ProgramInfo& info) {
  const bool course = info.readsCourse;
  if (RussianLocale()) {
    std::fprintf(out,
                 "Запуск: %s [--window | --terminal | --headless ФАЙЛ [--snapshots ПАПКА]] "
                 "[--seed N] %s\n"
                 "%s\n\n"
                 "  --window            экран в окне (так и без ключа, если есть дисплей)\n"
                 "  --terminal          экран в этом терминале\n"
                 "  --headless ФАЙЛ     без экрана: нажимать клавиши из ФАЙЛА\n"
                 "  --snapshots ПАПКА   с --headless: записывать экраны в ПАПКУ\n"
                 "  --pictures          с --snapshots: и картинку PNG каждого экрана\n"
                 "  --seed N            перемешивать с числом N, а не по часам\n"
                 "  --contrast          контрастные цвета (в окне и Shift+F12)\n"
                 "  --aspect 4:3|square окно в форме экрана 4:3 (так и без ключа) или с\n"
                 "                      квадратными точками (в окне и F12)\n",
                 info.name,
                 course ? "[--data ПАПКА] [--keys ФАЙЛ] [--results ПАПКА] [--lesson ФАЙЛ[:N]]"
                        : "[--keys ФАЙЛ | --user]",
                 info.summaryRu);
    if (course)
      std::fputs(
          "  --data ПАПКА        брать файлы курса из ПАПКИ (как TUTOR_DATA)\n"
          "  --keys ФАЙЛ         таблица клавиш из ФАЙЛА\n"
          "  --results ПАПКА     записывать результаты уроков в ПАПКУ (как TUTOR_RESULTS)\n"
          "  --lesson ФАЙЛ[:N]   сразу открыть урок с байта N ФАЙЛА курса (500.cod:0)\n"
          "                      и закончить после него\n",
          out);
    else
      std::fputs(
          "  --keys ФАЙЛ         править ФАЙЛ, а не russ_key.tab в текущей папке\n"
          "  --user              править таблицу пользователя в ~/.config/russtutor/\n",
          out);
    std::fputs("  --help, --version   эта справка; версия программы\n", out);
    return;
  }
  std::fprintf(out,
               "Usage: %s [--window | --terminal | --headless KEYFILE [--snapshots DIR]] "
               "[--seed N] %s\n"
               "%s\n\n"
               "  --window            show the screen in a window (default with a display)\n"
               "  --terminal          show the screen in this terminal\n"
               "  --headless KEYFILE  no screen: type the keys of KEYFILE\n"
               "  --snapshots DIR     with --headless: write the screens into DIR\n"
               "  --pictures          with --snapshots: a PNG picture of every screen too\n"
               "  --seed N            seed the shuffles with N instead of the time of day\n"
               "  --contrast          high-contrast colours (in the window also Shift+F12)\n"
               "  --aspect 4:3|square the window in the display's 4:3 shape (the default)\n"
               "                      or with square pixels (in the window also F12)\n",
               info.name,
               course ? "[--data DIR] [--keys FILE] [--results DIR] [--lesson FILE[:N]]"
                      : "[--keys FILE | --user]",
               info.summary);
  if (course)
    std::fputs(
        "  --data DIR          take the course files from DIR (as TUTOR_DATA does)\n"
        "  --keys FILE         read the key table from FILE\n"
        "  --results DIR       keep the lessons' results in DIR (as TUTOR_RESULTS does)\n"
        "  --lesson FILE[:N]   open the lesson at byte N of the course file FILE at once\n"
        "                      (500.cod:0) and end after it\n",
        out);
  else
    std::fputs(
        "  --keys FILE         edit FILE instead of russ_key.tab in this folder\n"
        "  --user              edit the user's table in ~/.config/russtutor/\n",
        out);
  std::fputs("  --help, --version   this help; the program's version\n", out);
}

// The short reminder after a wrong command line.
void TryHelp(const ProgramInfo& info) {
  std::fprintf(stderr, RussianLocale() ? "Справка: %s --help\n" : "Try '%s --help'.\n", info.name);
}
}  // namespace

FrontEnd& ActiveFrontEnd() {
  if (!active) {
    // Unit tests drive the platform without RunProgram: give them a silent
    // headless machine with no keys.
    std::string error;
    FrontEndOptions opt;
    active = MakeHeadlessFrontEnd(opt, error);
  }
  return *active;
}

void SetActiveFrontEnd(std::unique_ptr<FrontEnd> fe) {
  active = std::move(fe);
}

bool Headless() {
  return headless;
}

bool RussianLocale() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return std::strncmp(v, "ru", 2) == 0;
  }
  return false;
}

[[noreturn]] void Halt(int code) {
  throw HaltRequest{code, {}};
}

[[noreturn]] void HaltWithMessage(int code, const std::string& text) {
  throw HaltRequest{code, text};
}

[[noreturn]] void RunTimeError(int dosCode) {
  HaltWithMessage(dosCode, "Runtime error " + std::to_string(dosCode) + "\n");
}

[[noreturn]] void RunTimeError(int dosCode, const std::string& reason) {
  HaltWithMessage(dosCode, "Runtime error " + std::to_string(dosCode) + "\n" + programName + ": " +
                               reason + "\n");
}

[[noreturn]] void HaltWithReason(int code, const std::string& reason) {
  HaltWithMessage(code, programName + ": " + reason + "\n");
}

void ResetMachine() {
  ResetVideo();
  ResetKeyboard();
  ResetCrt();
  SetHeapSize(kDefaultHeapBytes);
}

int RunProgram(int argc, char** argv, const ProgramInfo& info, void (*body)()) {
  FrontEndOptions opt;
  opt.programName = info.name;
  opt.windowTitle = info.titleRu ? info.titleRu : info.name;
  // TUTOR_ASPECT=square (or 4:3) sets the shape that --aspect overrides.
  if (const char* aspect = std::getenv("TUTOR_ASPECT"))
    opt.squarePixels = std::strcmp(aspect, "square") == 0;
  programName = info.name;
  const bool readsCourse = info.readsCourse;
  enum class Kind { Default, Window, Terminal, Headless } kind = Kind::Default;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto needValue = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s: %s needs a value\n", info.name, what);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      Usage(stdout, info);
      return 0;
    } else if (a == "--version") {
      std::printf("%s %s\n", info.name, TUTOR_VERSION);
      return 0;
    } else if (a == "--headless") {
      kind = Kind::Headless;
      opt.keyScript = needValue("--headless");
    } else if (a == "--snapshots") {
      opt.snapshotDir = needValue("--snapshots");
    } else if (a == "--pictures") {
      opt.pictures = true;
    } else if (a == "--seed") {
      const char* v = needValue("--seed");
      char* end = nullptr;
      unsigned long long s = std::strtoull(v, &end, 10);
      if (*v == '\0' || *end != '\0') {
        std::fprintf(stderr, "%s: --seed needs a number, not '%s'\n", info.name, v);
        return 2;
      }
      opt.haveSeed = true;
      opt.seed = s;
    } else if (a == "--data" && readsCourse) {
      SetDataOption(needValue("--data"));
    } else if (a == "--results" && readsCourse) {
      SetResultsOption(needValue("--results"));
    } else if (a == "--lesson" && readsCourse) {
      SetLessonOption(needValue("--lesson"));
    } else if (a == "--keys") {
      SetKeysOption(needValue("--keys"));
    } else if (a == "--user" && !readsCourse) {
      SetUserKeysOption(true);
    } else if (a == "--contrast") {
      opt.highContrast = true;
    } else if (a == "--aspect") {
      const std::string v = needValue("--aspect");
      if (v != "4:3" && v != "square") {
        std::fprintf(stderr,
                     RussianLocale() ? "%s: --aspect — 4:3 или square, а не '%s'\n"
                                     : "%s: --aspect takes 4:3 or square, not '%s'\n",
                     info.name, v.c_str());
        return 2;
      }
      opt.squarePixels = v == "square";
    } else if (a == "--window") {
      kind = Kind::Window;
    } else if (a == "--terminal") {
      kind = Kind::Terminal;
    } else {
      std::fprintf(stderr,
                   RussianLocale() ? "%s: неизвестный ключ '%s'\n" : "%s: unknown option '%s'\n",
                   info.name, a.c_str());
      TryHelp(info);
      return 2;
    }
  }
  if (opt.pictures && opt.snapshotDir.empty()) {
    std::fprintf(stderr, "%s: --pictures works only with --snapshots\n", info.name);
    return 2;
  }
  if (!opt.snapshotDir.empty() && kind != Kind::Headless) {
    std::fprintf(stderr, "%s: --snapshots works only with --headless\n", info.name);
    return 2;
  }
  if (kind == Kind::Default) {
    if (WindowFrontEndAvailable())
      kind = Kind::Window;
    else if (TerminalFrontEndAvailable())
      kind = Kind::Terminal;
    else {
      std::fprintf(stderr,
                   "%s: no display and no terminal to show the screen in "
                   "(use --headless KEYFILE to run without one)\n",
                   info.name);
      return 2;
    }
  }

  // The settings are read before the front end takes the terminal, so that
  // their warnings stay readable.
  for (const std::string& w : LoadSettings())
    std::fprintf(stderr, "%s: %s\n", info.name, w.c_str());
  if (info.beforeFrontEnd) info.beforeFrontEnd();

  std::string error;
  std::unique_ptr<FrontEnd> fe;
  switch (kind) {
    case Kind::Headless:
      fe = MakeHeadlessFrontEnd(opt, error);
      break;
    case Kind::Window:
      fe = MakeWindowFrontEnd(opt, error);
      break;
    case Kind::Terminal:
      fe = MakeTerminalFrontEnd(opt, error);
      break;
    case Kind::Default:
      break;
  }
  if (!fe) {
    std::fprintf(stderr, "%s: %s\n", info.name,
                 error.empty() ? "this front end is not built in" : error.c_str());
    return 2;
  }
  headless = kind == Kind::Headless;

  SetProgramPath(argc > 0 ? argv[0] : info.name);
  if (info.announceFonts) info.announceFonts();
  if (info.reset)
    info.reset();
  else
    ResetMachine();
  if (opt.haveSeed) SeedRandom(opt.seed);
  SetActiveFrontEnd(std::move(fe));

  int code = 0;
  std::string message;
  try {
    ActiveFrontEnd().Start();
    body();
  } catch (const HaltRequest& h) {
    code = h.code;
    message = h.stderrText;
  } catch (const std::exception& e) {
    code = 70;
    message = std::string("internal error: ") + e.what() + "\n";
  }
  try {
    ActiveFrontEnd().ProgramEnding(code);
  } catch (const HaltRequest&) {
  }
  ActiveFrontEnd().Stop();
  HeapRelease(0);  // every block the program still held
  if (!message.empty()) std::fputs(message.c_str(), stderr);
  std::fflush(stdout);
  return code;
}

}  // namespace platform
