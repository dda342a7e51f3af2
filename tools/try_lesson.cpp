#include "tools/try_lesson.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/config.h"
#include "platform/cp866.h"
#include "platform/dosfile.h"
#include "platform/places.h"
#include "tools/answer_keys.h"
#include "tools/authoring.h"
#include "tools/course_build.h"
#include "tools/sections.h"

namespace fs = std::filesystem;

namespace lessonc {

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "lessonc: %s\n", message.c_str());
  return 1;
}

// A folder of its own in TMPDIR, removed with the object.
struct ScratchFolder {
  fs::path path;
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

bool MakeScratchFolder(const char* what, ScratchFolder& out, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lessonc-" + what + "-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    error = "cannot make a temporary folder: " + std::string(std::strerror(errno));
    return false;
  }
  out.path = pattern;
  return true;
}

// Checks the lesson and builds it into `dir` as every class's course (the
// same one-line menu in 500.ovl ... 900.ovl), so that any class the author
// picks on the full way opens it. Returns an exit status (0: built).
int BuildTryCourse(const std::string& lessonPath, const fs::path& dir) {
  const Lang lang = LangFromEnvironment();
  CheckReport report;
  CheckClass("", {lessonPath}, report);
  if (!report.Clean()) {
    PrintReport(report, lang, stderr);
    return 1;
  }
  SourceFile src;
  ReadSourceChecked(lessonPath, src, report);
  std::string title;
  for (size_t i = 0; i + 1 < src.lines.size(); ++i)
    if (src.lines[i].text.rfind("@H", 0) == 0) {
      title = platform::Cp866ToUtf8(src.lines[i + 1].text.substr(0, 60));
      break;
    }
  std::string error;
  const fs::path menuPath = dir / "menu.txt";
  const std::string menu = TryMenuSource(LessonName(lessonPath), title);
  if (!CreateWholeFile(menuPath.string(), std::vector<uint8_t>(menu.begin(), menu.end()), error))
    return Fail(error);
  Diagnostics diag;
  BuiltClass built;
  if (!BuildClass(menuPath.string(), {lessonPath}, built, diag)) {
    for (const std::string& e : diag.errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  for (char cls = '5'; cls <= '9'; ++cls) {
    const std::string base = (dir / std::string(1, cls)).string() + "00";
    if (!WriteWholeFile(base + ".ovl", built.menuFile, error) ||
        !WriteWholeFile(base + ".cod", built.lessonFile, error))
      return Fail(error);
  }
  return 0;
}

// The tutor beside this lessonc (a build folder or an installation's bin/).
bool FindTutor(const char* argv0, std::string& tutor, std::string& error) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0, ec);
  tutor = (self.parent_path() / "tutor").string();
  if (fs::exists(tutor, ec)) return true;
  error = "no tutor beside lessonc (" + tutor + ")";
  return false;
}

// Runs the tutor with `args` and waits; returns its exit status.
int RunTutor(const std::string& tutor, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(tutor.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return Fail("cannot start the tutor: " + std::string(std::strerror(errno)));
  if (pid == 0) {
    execv(tutor.c_str(), argv.data());
    std::fprintf(stderr, "lessonc: cannot start %s: %s\n", tutor.c_str(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool Russian() {
  return LangFromEnvironment() == Lang::Ru;
}

constexpr uint64_t kPreviewSeed = 1;  // the shuffles of a preview run

// The right answers of the lesson for the preview run (its seed, the pupil
// "Incognito"), typed through the key table the tutor will find. An answer
// no key gives is named on standard error, and the preview goes on.
int RightAnswerScript(const std::string& lessonPath, const std::string& tutor,
                      std::string& script) {
  KeyTable table;
  std::string error;
  // The key table is searched for as the tutor searches (its folder, its
  // settings); the tutor itself reports what is wrong with the settings.
  platform::SetProgramPath(tutor);
  platform::LoadSettings();
  if (!ReadKeyTable(platform::KeyTablePath(), table, error)) return Fail(error);
  SourceFile src;
  Diagnostics diag;
  if (!ReadSource(lessonPath, src, diag)) return Fail(lessonPath + ": cannot be read");
  AnswerKeyOptions options;
  options.seed = kPreviewSeed;
  const AnswerKeys keys = RightAnswerKeys(src, table, options);
  for (const std::string& u : keys.untypable)
    std::fprintf(stderr, Russian() ? "%s: ответ не набрать\n" : "%s: the answer cannot be typed\n",
                 u.c_str());
  script = keys.script;
  return 0;
}

}  // namespace

std::string TryMenuSource(const std::string& lessonName, const std::string& titleUtf8) {
  std::string title;
  for (char c : titleUtf8)
    if (c != '.' && c != '{' && c != '}') title += c;
  if (title.find_first_not_of(' ') == std::string::npos) title = "Урок";
  return "[M0]\nПроба урока.\n$.\n" + title + ".{" + lessonName + "}\n#\n";
}

int TryCommand(int argc, char** argv, const char* argv0) {
  if (argc < 1 || argv[0][0] == '-') {
    std::fputs(Russian() ? "Запуск: lessonc try УРОК.les [--from-start] [КЛЮЧИ ТРЕНАЖЁРА...]\n"
                         : "Usage: lessonc try LESSON.les [--from-start] [TUTOR OPTIONS...]\n",
               stderr);
    return 2;
  }
  bool fromStart = false;
  std::vector<std::string> passOn;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--from-start") == 0)
      fromStart = true;
    else
      passOn.push_back(argv[i]);
  }
  std::string tutor, error;
  if (!FindTutor(argv0, tutor, error)) return Fail(error);
  ScratchFolder dir;
  if (!MakeScratchFolder("try", dir, error)) return Fail(error);
  if (const int st = BuildTryCourse(argv[0], dir.path)) return st;
  // The course from the scratch folder; the key table as the tutor finds it.
  std::vector<std::string> args{"--data", dir.path.string()};
  if (!fromStart) args.insert(args.end(), {"--lesson", "500.cod:0"});
  args.insert(args.end(), passOn.begin(), passOn.end());
  return RunTutor(tutor, args);
}

int PreviewCommand(int argc, char** argv, const char* argv0) {
  std::string lesson, outDir, keys;
  bool wrong = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" && i + 1 < argc)
      outDir = argv[++i];
    else if (a == "--keys" && i + 1 < argc)
      keys = argv[++i];
    else if (a == "--wrong")
      wrong = true;
    else if (!a.empty() && a[0] != '-' && lesson.empty())
      lesson = a;
    else {
      std::fprintf(stderr,
                   Russian() ? "lessonc preview: неизвестный ключ '%s'\n"
                             : "lessonc preview: unknown option '%s'\n",
                   a.c_str());
      return 2;
    }
  }
  if (lesson.empty() || outDir.empty() || (wrong && !keys.empty())) {
    std::fputs(Russian() ? "Запуск: lessonc preview УРОК.les -o ПАПКА [--keys ФАЙЛ | --wrong]\n"
                         : "Usage: lessonc preview LESSON.les -o DIR [--keys KEYFILE | --wrong]\n",
               stderr);
    return 2;
  }
  std::string tutor, error;
  if (!FindTutor(argv0, tutor, error)) return Fail(error);
  ScratchFolder dir;
  if (!MakeScratchFolder("preview", dir, error)) return Fail(error);
  if (const int st = BuildTryCourse(lesson, dir.path)) return st;
  // Without the author's keys, the right answers worked out from the lesson;
  // with --wrong, Enter at every stop: each page turns, each task takes the
  // empty answer and shows what a wrong one gives.
  if (keys.empty()) {
    keys = (dir.path / "keys.txt").string();
    std::string script;
    if (wrong) {
      for (int i = 0; i < 400; ++i) script += "Enter\n";
    } else if (const int st = RightAnswerScript(lesson, tutor, script)) {
      return st;
    }
    std::ofstream out(keys);
    out << script;
    if (!out) return Fail("cannot write " + keys);
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (ec) return Fail(outDir + ": " + ec.message());
  for (const auto& entry : fs::directory_iterator(outDir, ec))
    if (entry.path().extension() == ".png")
      return Fail(outDir + " holds pictures already; preview into an empty folder");
  const fs::path snaps = dir.path / "snaps";
  const int st = RunTutor(tutor, {"--data", dir.path.string(), "--lesson", "500.cod:0", "--seed",
                                  std::to_string(kPreviewSeed), "--headless", keys, "--snapshots",
                                  snaps.string(), "--pictures"});
  int pictures = 0;
  for (int n = 1;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", n);
    if (!fs::exists(snaps / name, ec)) break;
    fs::copy_file(snaps / name, fs::path(outDir) / name, ec);
    if (ec) return Fail((fs::path(outDir) / name).string() + ": " + ec.message());
    ++pictures;
  }
  if (Russian())
    std::fprintf(stderr, "%s: картинок экранов: %d\n", outDir.c_str(), pictures);
  else
    std::fprintf(stderr, "%s: %d screen picture%s\n", outDir.c_str(), pictures,
                 pictures == 1 ? "" : "s");
  if (st == 3)
    std::fputs(Russian() ? "lessonc: урок ждёт ответа, которого не дали клавиши\n"
                         : "lessonc: the lesson waits for an answer the keys did not give\n",
               stderr);
  else if (st != 0)
    return st;
  return pictures > 0 ? 0 : 1;
}

}  // namespace lessonc
