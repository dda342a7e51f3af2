// Bad input, one case per row of docs/bad-inputs.md: the built `tutor` runs headless
// from a folder of its own (a link to the program, a key table, the data files of
// class 7) and each case checks the reaction: the exit status, what standard error
// says, what the screens show and how many bells sounded. Under the sanitizer build
// the program is the sanitized one, so a read or write out of bounds fails the case.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lessondata/lzhuf.h"
#include "platform/cp866.h"
#include "tests/support/other_account.h"

namespace fs = std::filesystem;

namespace {

// UTF-8 lines joined by CR LF, in CP866.
std::string Lines(const std::vector<std::string>& rows) {
  std::string utf8;
  for (const std::string& r : rows) utf8 += r + "\r\n";
  std::string out;
  EXPECT_TRUE(platform::Utf8ToCp866(utf8, out)) << "not CP866: " << utf8;
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A section: the 4-byte length (`statedLength` when given) and the LZHUF stream.
std::string Section(const std::string& script, int64_t statedLength = -1) {
  const auto* p = reinterpret_cast<const uint8_t*>(script.data());
  const std::vector<uint8_t> code = lzhuf::Encode(p, script.size());
  const uint32_t n =
      statedLength < 0 ? static_cast<uint32_t>(script.size()) : static_cast<uint32_t>(statedLength);
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  out.append(code.begin(), code.end());
  return out;
}

// The keys from the title screen to the first line of the root menu of class 7.
const char* const kToMenu =
    "wait:500 Space\n"
    "Shift+\"и\" \"ванов\" Enter\n"
    "Shift+\"п\" \"етя\" Enter\n"
    "Right Right\n"
    "Enter\n";

// A menu of class 7 whose first line opens the lesson at `offset`.
std::string MenuFor(const std::string& offset) {
  return Lines({"[M0]", "Седьмой класс.", "$.", "Урок." + offset, "#"});
}

struct Outcome {
  int status = -1;
  std::string err;
  std::vector<std::string> screens;  // every snapshot, 25 rows of UTF-8 text
  int bells = 0;

  bool Shows(const std::string& utf8) const {
    for (const std::string& s : screens)
      if (s.find(utf8) != std::string::npos) return true;
    return false;
  }
  const std::string& Last() const { return screens.back(); }
  std::string All() const {
    std::string a;
    for (const std::string& s : screens) a += s + "----\n";
    return a;
  }
};

// A fatal stop's standard error: one line "tutor: ...", holding `part`.
bool OneReasonLine(const std::string& err, const std::string& part) {
  return err.rfind("tutor: ", 0) == 0 && err.find('\n') == err.size() - 1 &&
         err.find(part) != std::string::npos;
}

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tutor-bad-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    prog_ = root_ / "prog";
    fs::create_directories(prog_);
    fs::create_symlink(fs::path(TUTOR_BIN_DIR) / "tutor", prog_ / "tutor");
    std::ifstream in(fs::path(TUTOR_BIN_DIR) / "russ_key.tab", std::ios::binary);
    keyTable_.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(keyTable_.size(), 768u);
    Write("russ_key.tab", keyTable_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(prog_ / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Remove(const std::string& name) { fs::remove(prog_ / name); }
  // Class 7 with one lesson: the menu names offset 0 of the lesson file.
  void OneLesson(const std::string& lessonFile) {
    Write("700.ovl", Section(MenuFor("0")));
    Write("700.cod", lessonFile);
  }

  // asPupil: the tutor runs as a second, unprivileged account (uid 65534), the
  // way a pupil's account meets files of the teacher's.
  Outcome Start(const std::string& keys, bool asPupil = false) {
    std::ofstream(root_ / "keys.txt") << keys;
    fs::remove_all(root_ / "snaps");
    if (asPupil) {
      fs::permissions(root_, fs::perms::all);
      fs::permissions(root_ / "keys.txt", fs::perms::owner_all | fs::perms::others_read);
    }
    // A sanitizer report must not pass for one of the program's own statuses.
    const std::string cmd =
        "ASAN_OPTIONS=detect_leaks=1:exitcode=86 UBSAN_OPTIONS=halt_on_error=1:exitcode=87 " +
        std::string(asPupil ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
        (prog_ / "tutor").string() + " --headless " + (root_ / "keys.txt").string() +
        " --snapshots " + (root_ / "snaps").string() + " --seed 1 2>" +
        (root_ / "err.txt").string();
    const int st = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(root_ / "err.txt");
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    for (int n = 1;; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%04d.txt", n);
      std::ifstream s(root_ / "snaps" / name);
      if (!s) break;
      std::string line, rows;
      for (int i = 0; i < 27 && std::getline(s, line); ++i)
        if (i >= 2) rows += line + "\n";
      r.screens.push_back(rows);
    }
    std::ifstream ev(root_ / "snaps" / "events.log");
    for (std::string line; std::getline(ev, line);)
      if (line.find(" bell") != std::string::npos) ++r.bells;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    EXPECT_FALSE(r.screens.empty());
    return r;
  }

  fs::path root_, prog_;
  std::string keyTable_;
};

// ---- russ_key.tab ---------------------------------------------------------------

struct KeyTableCase {
  const char* name;
  int size;  // -1: no file
};

class KeyTableFile : public BadInput, public ::testing::WithParamInterface<KeyTableCase> {};

TEST_P(KeyTableFile, MissingEmptyOrShortStopsWithTheInstallMessage) {
  const KeyTableCase& c = GetParam();
  Remove("russ_key.tab");
  if (c.size >= 0) Write("russ_key.tab", keyTable_.substr(0, static_cast<size_t>(c.size)));
  OneLesson(Section(Lines({"@H", "Урок", "@T", "Текст", "#"})));
  const Outcome r = Start(kToMenu);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.Last().find("Keyboard not installed!  (Run program INSTALL.EXE)"), std::string::npos)
      << r.Last();
  EXPECT_EQ(r.bells, 0);
  const std::string table = (prog_ / "russ_key.tab").string();
  if (c.size < 0)
    EXPECT_TRUE(OneReasonLine(r.err, "no key table: looked for " + table)) << r.err;
  else
    EXPECT_TRUE(OneReasonLine(r.err, table + " is not a key table")) << r.err;
  EXPECT_NE(r.err.find("keyletters and keysigns"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyTableFile,
                         ::testing::Values(KeyTableCase{"missing", -1}, KeyTableCase{"empty", 0},
                                           KeyTableCase{"short", 767}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(BadInput, OversizedKeyTableIsReadForItsFirst768Bytes) {
  Write("russ_key.tab", keyTable_ + std::string(1000, '\x7E'));
  OneLesson(Section(Lines({"@H", "Урок", "@T", "Страница урока", "#"})));
  const Outcome r = Start(std::string(kToMenu) + "Enter\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(r.Shows("Страница урока"));
  // The name typed through the table came out as Cyrillic letters.
  EXPECT_TRUE(r.Shows("Иванов")) << r.Last();
}

// ---- data files -------------------------------------------------------------------

TEST_F(BadInput, MissingMenuFileEndsWithItsName) {
  OneLesson(Section(Lines({"@H", "Урок", "#"})));
  Remove("700.ovl");
  const Outcome r = Start(kToMenu);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.Last().find("Нету 700.ovl!"), std::string::npos) << r.Last();
  // Nothing else is left on the cleared screen.
  std::string rest = r.Last();
  rest.erase(rest.find("Нету 700.ovl!"), std::string("Нету 700.ovl!").size());
  EXPECT_EQ(rest.find_first_not_of(" \n"), std::string::npos) << r.Last();
  EXPECT_EQ(r.bells, 1);
  EXPECT_TRUE(
      OneReasonLine(r.err, "no menu file 700.ovl: looked for " + (prog_ / "700.ovl").string()))
      << r.err;
}

TEST_F(BadInput, MissingLessonFileIsARunTimeErrorTwo) {
  OneLesson("");
  Remove("700.cod");
  const Outcome r = Start(std::string(kToMenu) + "Enter\n");
  EXPECT_EQ(r.status, 2);
  // The run-time error's own line, then the reason naming the file and where it was looked for.
  EXPECT_EQ(r.err.rfind("Runtime error 2\ntutor: no lesson file 700.cod: looked for " +
                            (prog_ / "700.cod").string(),
                        0),
            0u)
      << r.err;
  EXPECT_TRUE(OneReasonLine(r.err.substr(r.err.find('\n') + 1), "--data DIR")) << r.err;
  // The program stops inside the loader: its reading window is the last screen.
  EXPECT_NE(r.Last().find("Идет чтение с диска"), std::string::npos) << r.Last();
}

TEST_F(BadInput, LessonFileThePupilMayNotReadIsRunTimeErrorFive) {
  SKIP_UNLESS_ROOT();
  OneLesson(Section(Lines({"@H", "Урок", "#"})));
  fs::permissions(prog_ / "700.cod", fs::perms::owner_read | fs::perms::owner_write);
  const Outcome r = Start(std::string(kToMenu) + "Enter\n", /*asPupil=*/true);
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err.rfind("Runtime error 5\ntutor: cannot read " + (prog_ / "700.cod").string() +
                            " (DOS error 5)",
                        0),
            0u)
      << r.err;
}

// A FIFO would keep the tutor waiting for a writer for ever, a device gives no
// lesson: neither is a data file, and the open is refused at once.
TEST_F(BadInput, DataFilesThatAreNotFilesAreRefused) {
  struct Case {
    const char* what;
    const char* name;
    bool fifo;  // else a link to /dev/zero
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"lesson file a FIFO", "700.cod", true, 5, "Runtime error 5\n"},
      {"lesson file a device", "700.cod", false, 5, "Runtime error 5\n"},
      {"menu file a FIFO", "700.ovl", true, 1, "tutor: no menu file 700.ovl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OneLesson(Section(Lines({"@H", "Урок", "#"})));
    Remove(c.name);
    if (c.fifo)
      ASSERT_EQ(::mkfifo((prog_ / c.name).c_str(), 0644), 0);
    else
      fs::create_symlink("/dev/zero", prog_ / c.name);
    const Outcome r = Start(std::string(kToMenu) + "Enter\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    Remove(c.name);
  }
}

// A key script is a file or a pipe; /dev/zero would be read for ever.
TEST_F(BadInput, KeyScriptThatIsADeviceIsRefused) {
  OneLesson(Section(Lines({"@H", "Урок", "#"})));
  const std::string tutor = (prog_ / "tutor").string(), err = (root_ / "err.txt").string();
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(device);
    const int st =
        std::system(("timeout 20 " + tutor + " --headless " + device + " 2>" + err).c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 2);
    std::ifstream e(err);
    const std::string said(std::istreambuf_iterator<char>(e), {});
    EXPECT_EQ(said, "tutor: cannot read the key script " + std::string(device) +
                        ": it is neither a file nor a pipe\n");
  }
  // A pipe is a script like a file: the keys reach the title and the name.
  const int st = std::system(
      ("bash -c \"" + tutor + " --headless <(printf 'wait:500 Esc\\n') 2>" + err + "\"").c_str());
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) != 2) << st;
}

TEST_F(BadInput, OffsetBeyondTheEndOfTheLessonFileIsAnEmptyLesson) {
  Write("700.ovl", Section(MenuFor("5000")));
  Write("700.cod", Section(Lines({"@H", "Урок", "@T", "Страница урока", "#"})));
  // The empty lesson ends at once; the tree opens again and Esc leaves it.
  const Outcome r = Start(std::string(kToMenu) + "Enter\nEsc\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_FALSE(r.Shows("Страница урока"));
  EXPECT_TRUE(r.Shows("Урок")) << "the menu is back";
}

TEST_F(BadInput, CorruptStreamDecodesToTextThatEndsTheLesson) {
  // A stated length of 2000 over bytes that are no LZHUF stream of a script.
  std::string bytes = {static_cast<char>(0xD0), 0x07, 0, 0};
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  OneLesson(bytes);
  const Outcome r = Start(std::string(kToMenu) + "Enter\nEsc\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(r.Shows("Седьмой класс")) << "the menu is back";
}

TEST_F(BadInput, LengthAbove32767IsCutTo32767) {
  // The tail page sits beyond byte 32767: it must never be shown.
  std::string script = Lines({"@H", "Длинный урок", "@T", "Начало", "#"});
  script += std::string(33000 - script.size(), 'x') + "\r\n";
  script += Lines({"@T", "Хвост", "#"});
  OneLesson(Section(script));
  const Outcome r = Start(std::string(kToMenu) + "Enter\nEnter\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(r.Shows("Начало"));
  EXPECT_FALSE(r.Shows("Хвост"));
}

TEST_F(BadInput, LoneAtSignStopsWithBadData) {
  OneLesson(Section(Lines({"@H", "Урок", "@", "@T", "Страница урока", "#"})));
  const Outcome r = Start(std::string(kToMenu) + "Enter\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.Last().find("Bad data (@-error)"), std::string::npos) << r.Last();
  EXPECT_FALSE(r.Shows("Страница урока"));
  EXPECT_EQ(r.bells, 1);
  EXPECT_TRUE(OneReasonLine(r.err, "bad data in " + (prog_ / "700.cod").string())) << r.err;
}

TEST_F(BadInput, LinesLongerThan255AreCutAndTheNextLineStillReads) {
  // 300 characters: the page shows the cut line, and the line after it is read
  // as its own line, not as the rest of the long one.
  OneLesson(
      Section(Lines({"@H", "Урок", "@T", std::string(250, 'a') + "ХВОСТИК" + std::string(43, 'a'),
                     "Следующая строка", "#"})));
  const Outcome r = Start(std::string(kToMenu) + "Enter\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(r.Shows("Следующая строка"));
  EXPECT_FALSE(r.Shows("ХВОСТИК"));  // the page cuts at 72, well before it
}

// ---- exercise bodies over the limits ---------------------------------------------

// Each body sits between the lesson title and a closing text page ("Дальше"):
// `shows` must appear on some screen, `hidden` on none, and the lesson goes on to
// the closing page unless `reachesEnd` is false.
struct BodyCase {
  const char* name;
  std::vector<std::string> body;  // the directive line and its body
  const char* keys;               // typed once the lesson is open
  const char* shows;
  const char* hidden;
  int bells;  // -1: not checked
  bool reachesEnd = true;
};

class OverLimitBody : public BadInput, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(OverLimitBody, IsRefusedOrClippedAndTheLessonGoesOn) {
  const BodyCase& c = GetParam();
  std::vector<std::string> script = {"@H", "Урок"};
  script.insert(script.end(), c.body.begin(), c.body.end());
  for (const char* l : {"@T", "Дальше", "#"}) script.push_back(l);
  OneLesson(Section(Lines(script)));
  const Outcome r = Start(std::string(kToMenu) + "Enter\n" + c.keys + "Enter\n");
  EXPECT_EQ(r.status, 3) << r.err;
  if (*c.shows) {
    EXPECT_TRUE(r.Shows(c.shows)) << r.All();
  }
  if (*c.hidden) {
    EXPECT_FALSE(r.Shows(c.hidden));
  }
  if (c.reachesEnd) {
    EXPECT_TRUE(r.Shows("Дальше")) << r.All();
  }
  if (c.bells >= 0) {
    EXPECT_EQ(r.bells, c.bells);
  }
}

std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& more,
                              std::vector<std::string> tail) {
  head.insert(head.end(), more.begin(), more.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

std::vector<std::string> Many(const std::string& prefix, int n, const std::string& suffix = "") {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) out.push_back(prefix + std::to_string(i) + suffix);
  return out;
}

const char* const kRefused = "Это задание не помещается на экране";
const char* const kEmpty = "Это задание пустое";
const std::string k72(72, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, OverLimitBody,
    ::testing::Values(
        BodyCase{"AnswersMoreThan25",
                 With({"@Q", "Вопрос номер один", "$"}, Many("-ответ", 26), {"#"}), "", kRefused,
                 "Вопрос номер один", 0},
        BodyCase{"AnswersNone",
                 {"@Q", "Вопрос без ответов", "$", "#"},
                 "",
                 kEmpty,
                 "Вопрос без ответов",
                 0},
        BodyCase{"AnswersTallerThanTheScreen",
                 With({"@Q"}, Many("строка вопроса ", 17), {"$", "+да", "-нет", "#"}), "", kRefused,
                 "строка вопроса 1", 0},
        BodyCase{"AnswerChoiceWithoutItsEnd",
                 {"@Q", "Вопрос без конца", "$", "+да", "-нет"},
                 "Enter\n",
                 "Вопрос без конца",
                 "",
                 -1,
                 false},
        BodyCase{"LettersMoreThan150Places",
                 With({"@W", "Вставь буквы", "$"}, std::vector<std::string>(2, Repeat("<А>", 76)),
                      {"#"}),
                 "", kRefused, "", -1},
        BodyCase{"LettersWiderThan72",
                 {"@W", "Вставь", "$", std::string(60, 'a') + "<А>", "б<Б>", "#"},
                 "",
                 kRefused,
                 "",
                 -1},
        BodyCase{"SignsMoreThan25Lines",
                 With({"@D", "Расставь знаки", "$"}, Many("строка<,>", 26), {"#"}), "", kRefused,
                 "", -1},
        BodyCase{"SignsWiderThan72",
                 {"@D", "Знаки", "$", std::string(80, 'a') + "<,>", "#"},
                 "",
                 kRefused,
                 "",
                 -1},
        BodyCase{"SignsTallerThan16",
                 With({"@D"}, Many("условие ", 8), With({"$"}, Many("т<,>", 9), {"#"})), "",
                 kRefused, "", -1},
        BodyCase{"SyllablesMoreThan5StatementLines",
                 With({"@O"}, Many("условие ", 6), {"$", "1 [ро][ра]ща", "#"}), "Enter\nEnter\n",
                 "условие 5", "условие 6", -1},
        BodyCase{"SyllablesMoreThan40Choices",
                 {"@O", "Выбери", "$", "41 " + Repeat("[x]", 41), "#"},
                 "Left\nEnter\nEnter\n",
                 "",
                 "",
                 -1},
        BodyCase{"ReadingMoreThan21Lines",
                 With({"@R"}, Many("текст ", 22),
                      {"$", "@Q", "Вопрос к тексту", "$", "+да", "-нет", "#", "#R"}),
                 "", kRefused, "Вопрос к тексту", 0},
        BodyCase{"ReadingMoreThan1000Words",
                 With({"@R"}, std::vector<std::string>(21, Repeat("[w]", 50)),
                      {"$", "@S", "Отметь", "$", "w", "#", "#R"}),
                 "Enter\nEnter\nEnter\n", "", "", -1},
        BodyCase{"TextPageMoreThan20Lines", With({"@T"}, Many("строка страницы ", 21), {"#"}), "",
                 "строка страницы 20", "строка страницы 21", -1},
        BodyCase{"TextPageWiderThan72",
                 {"@T", std::string(72, 'a') + "ХВОСТ", "#"},
                 "",
                 k72.c_str(),
                 "ХВОСТ",
                 -1},
        BodyCase{"TextPageEmpty", {"@T", "#"}, "", kEmpty, "", 0}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- menus outside the model --------------------------------------------------------

struct MenuCase {
  const char* name;
  std::vector<std::string> menu;
  const char* keys;    // typed in the root menu
  const char* shows;   // on some screen
  const char* hidden;  // on none
  int bells;
};

class MenuOutsideTheModel : public BadInput, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuOutsideTheModel, IsClippedWithBellsAndNeverLeavesTheScreen) {
  const MenuCase& c = GetParam();
  Write("700.ovl", Section(Lines(c.menu)));
  Write("700.cod", Section(Lines({"@H", "Урок", "@T", "Страница урока", "#"})));
  const Outcome r = Start(std::string(kToMenu) + c.keys);
  EXPECT_EQ(r.status, 3) << r.err;
  if (*c.shows) {
    EXPECT_TRUE(r.Shows(c.shows)) << r.All();
  }
  if (*c.hidden) {
    EXPECT_FALSE(r.Shows(c.hidden));
  }
  EXPECT_EQ(r.bells, c.bells);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuOutsideTheModel,
    ::testing::Values(
        MenuCase{"NumberOutside0To29",
                 {"[M0]", "Класс.", "$.", "Урок.0", "#", "[M31]", "Чужое.", "$.", "Нет.0", "#"},
                 "",
                 "Урок",
                 "Чужое",
                 1},
        MenuCase{"MoreThan24Lines", With({"[M0]", "Класс.", "$."}, Many("пункт ", 24, ".0"), {"#"}),
                 "", "пункт 18", "пункт 23", 2},
        MenuCase{"SecondDollarLine",
                 {"[M0]", "Класс.", "$.", "Урок.0", "$.", "Лишний.0", "#"},
                 "",
                 "Лишний",
                 "",
                 1},
        MenuCase{"UndefinedSubmenu",
                 {"[M0]", "Класс.", "$.", "Подменю.[M7]", "#"},
                 "Enter\nRight\n",
                 "Подменю",
                 "",
                 2},
        MenuCase{"NegativeLessonOffset",
                 {"[M0]", "Класс.", "$.", "Урок.-5", "#"},
                 "Enter\n",
                 "Страница урока",
                 "",
                 1},
        MenuCase{"InvalidNumber",
                 {"[M0]", "Класс.", "$.", "Урок.12x", "#"},
                 "Enter\n",
                 "Страница урока",
                 "",
                 1},
        MenuCase{"AllLinesSkipped",
                 {"[M0]", "Класс.", "$.",
                  "\x0b"
                  "a.0",
                  "\x0b"
                  "b.0",
                  "#"},
                 "Down\nUp\n",
                 "",
                 "",
                 0},
        MenuCase{"NoDollarLine", {"[M0]", "Урок.0", "#"}, "Enter\n", "Страница урока", "", 0}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
