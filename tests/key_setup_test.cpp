// keyletters and keysigns run as programs, headless, in a scratch current
// directory: the table they write is compared byte for byte, and their screens
// cell for cell (the keyboard picture, the assigned characters, the markers).
#include "setup/key_setup.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/dosfile.h"
#include "platform/textmode.h"
#include "tests/support/test_support.h"

using namespace platform::literals;

namespace {

using Bytes = std::vector<uint8_t>;
using Cells = std::array<uint8_t, 4000>;

constexpr uint8_t kNone = 0x7E;
constexpr uint8_t kAssigned = 0x1E, kPlain = 0x70;

// The alphabets and the key positions as the teacher's manual gives them.
const std::string kCaps(std::string("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_866));
const std::string kSmall(std::string("абвгдежзийклмнопрстуфхцчшщъыьэюя"_866));
const std::string kSignRow = ".,:;\"-!?()";

uint8_t Cp(const char* utf8) {
  std::string s;
  EXPECT_TRUE(platform::Utf8ToCp866(utf8, s));
  return static_cast<uint8_t>(s.at(0));
}

std::map<int, std::pair<int, int>> KeyCells() {  // scan -> (row, column)
  std::map<int, std::pair<int, int>> m;
  m[0x29] = {12, 3};
  for (int s = 0x02; s <= 0x0D; ++s) m[s] = {12, 8 + 5 * (s - 0x02)};
  m[0x2B] = {12, 68};
  for (int s = 0x10; s <= 0x1B; ++s) m[s] = {14, 11 + 5 * (s - 0x10)};
  for (int s = 0x1E; s <= 0x28; ++s) m[s] = {16, 13 + 5 * (s - 0x1E)};
  for (int s = 0x2C; s <= 0x35; ++s) m[s] = {18, 16 + 5 * (s - 0x2C)};
  return m;
}

const std::vector<std::string> kPicture = {
    std::string("╔════╦════╦════╦════╦════╦════╦════╦════╦════╦════╦════╦════╦════╦════╗────┐"_866),
    std::string("║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    │"_866),
    std::string("╚════╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╗═╝────┤"_866),
    std::string("│       ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║      │"_866),
    std::string("├───────╚═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╝      │"_866),
    std::string("│         ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║         │"_866),
    std::string("├─────────╚══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╝─────────┤"_866),
    std::string("│            ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║           │"_866),
    std::string("├────┬──────┬╚════╩╤═══╩════╩════╩════╩════╩════╩════╩════╩══╤═╝────┬──────┤"_866),
    std::string("│    │      │      │                                         │      │      │"_866),
    std::string("└────┴──────┴──────┴─────────────────────────────────────────┴──────┴──────┘"_866),
};

// A raw key: scan code, with the ASCII byte of no interest to the programs.
std::string K(int scan) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "key:%02X:00", scan);
  return buf;
}

// What keyletters adds on Enter: the small partner of every capital.
Bytes WithSmallPlane(Bytes t) {
  for (int s = 0; s < 256; ++s) {
    size_t i = kCaps.find(static_cast<char>(t[256 + s]));
    if (i != std::string::npos) t[512 + s] = static_cast<uint8_t>(kSmall[i]);
  }
  return t;
}

// A table as both programs together would leave it, with something in every
// plane, including a key outside the picture (the blank bar) that only passes through.
Bytes SampleTable() {
  Bytes t(768, kNone);
  t[0x34] = '.';
  t[0x02] = '!';
  t[0x39] = ',';
  const std::pair<int, const char*> letters[] = {{0x21, "А"}, {0x10, "Й"}, {0x2C, "Я"},
                                                 {0x29, "Ж"}, {0x2B, "Ю"}, {0x39, "Ш"}};
  for (auto [scan, letter] : letters) t[256 + scan] = Cp(letter);
  return WithSmallPlane(t);
}

struct Shot {
  Cells cells{};
  uint8_t Ch(int r, int c) const { return cells[(r * 80 + c) * 2]; }
  uint8_t At(int r, int c) const { return cells[(r * 80 + c) * 2 + 1]; }
};

struct RunResult {
  int status = -1;
  std::string err;          // standard error
  std::vector<Shot> shots;  // the last one is the screen after the program ended
};

class KeySetupProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keysetup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    table_ = dir_ + "/russ_key.tab";
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  RunResult Run(const std::string& program, const std::vector<std::string>& bursts) {
    const std::string run = std::to_string(++runs_);
    const std::string keys = dir_ + "/keys" + run + ".txt";
    const std::string snaps = dir_ + "/snap" + run;
    {
      std::ofstream out(keys);
      for (const std::string& b : bursts) out << b << "\n";
    }
    const std::string cmd = "cd '" + dir_ + "' && '" TUTOR_BIN_DIR "/" + program +
                            "' --headless '" + keys + "' --snapshots '" + snaps + "' 2>'" + dir_ +
                            "/stderr" + run + "'";
    RunResult r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(dir_ + "/stderr" + run);
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    for (int n = 1;; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/%04d.bin", n);
      std::ifstream in(snaps + name, std::ios::binary);
      if (!in) break;
      Shot s;
      in.read(reinterpret_cast<char*>(s.cells.data()), 4000);
      r.shots.push_back(s);
    }
    return r;
  }

  static void Put(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static std::optional<Bytes> Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Names in the folder that are neither the table nor the test's own files.
  std::vector<std::string> ScratchFiles() const {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir_.c_str());
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
      const std::string n = e->d_name;
      if (n == "." || n == ".." || n == "russ_key.tab" || n == "elsewhere" ||
          n.rfind("keys", 0) == 0 || n.rfind("snap", 0) == 0 || n.rfind("stderr", 0) == 0)
        continue;
      names.push_back(n);
    }
    if (d) ::closedir(d);
    return names;
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }

  std::string dir_, table_;
  int runs_ = 0;
};

// The keyboard picture with `shown` (scan -> character) on the keys: the frame
// exactly as drawn, assigned keys in 1Eh, the others blank in 70h.
void ExpectPicture(const Shot& s, const std::map<int, uint8_t>& shown) {
  const auto cells = KeyCells();
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 76; ++c) {
      const int row = 11 + r, col = 1 + c;
      uint8_t ch = static_cast<uint8_t>(kPicture[r][c]);
      uint8_t attr = kPlain;
      for (auto& [scan, place] : cells)
        if (place == std::make_pair(row, col) && shown.count(scan)) {
          ch = shown.at(scan);
          attr = kAssigned;
        }
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
      ASSERT_EQ(s.Ch(row, col), ch);
      ASSERT_EQ(s.At(row, col), attr);
    }
}

// Row 5 with the letters and the marker on letter `current`: the letter in 1Eh
// between a right half block and a left half block in 71h.
void ExpectLetterRow(const Shot& s, int current) {
  for (int col = 5; col <= 71; ++col) {
    uint8_t ch = ' ', attr = kPlain;
    if (col >= 7 && col <= 69 && (col - 7) % 2 == 0)
      ch = static_cast<uint8_t>(kCaps[(col - 7) / 2]);
    const int mc = 7 + 2 * current;
    if (col == mc) attr = kAssigned;
    if (col == mc - 1) ch = 0xDE, attr = 0x71;
    if (col == mc + 1) ch = 0xDD, attr = 0x71;
    SCOPED_TRACE(testing::Message() << "column " << col << " current " << current);
    ASSERT_EQ(s.Ch(5, col), ch);
    ASSERT_EQ(s.At(5, col), attr);
  }
}

// Row 5 with the signs and the marker on sign `current`: three cells in 1Eh.
void ExpectSignRow(const Shot& s, int current) {
  for (int col = 11; col <= 69; ++col) {
    uint8_t ch = ' ', attr = kPlain;
    if (col >= 13 && col <= 67 && (col - 13) % 6 == 0)
      ch = static_cast<uint8_t>(kSignRow[(col - 13) / 6]);
    const int mc = 13 + 6 * current;
    if (col >= mc - 1 && col <= mc + 1) attr = kAssigned;
    SCOPED_TRACE(testing::Message() << "column " << col << " current " << current);
    ASSERT_EQ(s.Ch(5, col), ch);
    ASSERT_EQ(s.At(5, col), attr);
  }
}

std::string Row(const Shot& s, int row, int col, int count) {
  std::string t;
  for (int c = col; c < col + count; ++c) t += static_cast<char>(s.Ch(row, c));
  return t;
}

void ExpectClearedScreen(const Shot& s, std::string_view top) {
  for (int i = 0; i < 2000; ++i) {
    const uint8_t want = i < static_cast<int>(top.size()) ? static_cast<uint8_t>(top[i]) : ' ';
    ASSERT_EQ(s.cells[i * 2], want) << "cell " << i;
    ASSERT_EQ(s.cells[i * 2 + 1], 0x07) << "cell " << i;
  }
}

TEST_F(KeySetupProgram, LetterScreenAtStart) {
  RunResult r = Run("keyletters", {"Esc"});
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.shots.size(), 2u);
  const Shot& s = r.shots[0];
  for (int c = 0; c < 80; ++c) ASSERT_EQ(s.At(0, c), 0x7F) << c;
  EXPECT_EQ(Row(s, 0, 65, 14), "Установка букв"_866);
  EXPECT_EQ(Row(s, 0, 79, 1), " ");
  ExpectPicture(s, {});
  ExpectLetterRow(s, 0);
  EXPECT_EQ(Row(s, 24, 0, 80),
            "  Esc - выход без записи   Enter - выход с записью   Del - стеpеть все символы  "_866);
  EXPECT_EQ(s.At(24, 2), 0x7F);
  EXPECT_EQ(s.At(24, 6), 0x70);
  // Letter box and keyboard box in frame styles 4 and 1, on the dark grey background.
  EXPECT_EQ(s.Ch(4, 4), 0x01);
  EXPECT_EQ(s.Ch(6, 72), 0x04);
  EXPECT_EQ(s.Ch(3, 0), 0xDB);
  EXPECT_EQ(s.At(3, 0), 0x08);
  ExpectClearedScreen(r.shots.back(), "");
  EXPECT_FALSE(Exists(table_));  // Esc writes nothing
}

TEST_F(KeySetupProgram, SignScreenShowsSignsOnly) {
  Put(table_, SampleTable());
  RunResult r = Run("keysigns", {"Esc"});
  ASSERT_EQ(r.status, 0);
  const Shot& s = r.shots.at(0);
  EXPECT_EQ(Row(s, 0, 63, 16), "Установка знаков"_866);
  for (int c = 0; c < 80; ++c) ASSERT_EQ(s.At(0, c), 0x7F) << c;
  // The signs of the file are on their keys; the letters of the file are not shown.
  ExpectPicture(s, {{0x34, '.'}, {0x02, '!'}});
  ExpectSignRow(s, 0);
  EXPECT_EQ(s.Ch(4, 10), 0x01);
  EXPECT_EQ(s.Ch(6, 70), 0x04);
  EXPECT_EQ(Get(table_), SampleTable());
}

TEST_F(KeySetupProgram, LetterKeyPressedTwiceTakesTheNextLetter) {
  RunResult r = Run("keyletters", {K(0x21), K(0x21), "Enter"});
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.shots.size(), 4u);
  ExpectPicture(r.shots[1], {{0x21, Cp("А")}});
  ExpectLetterRow(r.shots[1], 1);
  ExpectPicture(r.shots[2], {{0x21, Cp("Б")}});
  ExpectLetterRow(r.shots[2], 2);
  Bytes want(768, kNone);
  want[256 + 0x21] = Cp("Б");
  want[512 + 0x21] = Cp("б");
  EXPECT_EQ(Get(table_), want);
  ExpectClearedScreen(r.shots.back(), "");
}

TEST_F(KeySetupProgram, LeftThenTheKeyOfTheCurrentLetterTakesItOff) {
  Put(table_, SampleTable());
  // Q gets А (shown twice then, on F and Q); Left goes back to А; Q again takes it off.
  RunResult r = Run("keyletters", {K(0x10), "Left", K(0x10), "Enter"});
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.shots.size(), 5u);
  std::map<int, uint8_t> shown = {
      {0x21, Cp("А")}, {0x10, Cp("Й")}, {0x2C, Cp("Я")}, {0x29, Cp("Ж")}, {0x2B, Cp("Ю")}};
  ExpectPicture(r.shots[0], shown);
  shown[0x10] = Cp("А");
  ExpectPicture(r.shots[1], shown);
  ExpectLetterRow(r.shots[1], 1);
  ExpectLetterRow(r.shots[2], 0);
  shown.erase(0x10);
  ExpectPicture(r.shots[3], shown);
  ExpectLetterRow(r.shots[3], 0);  // the current letter stays
  Bytes want = SampleTable();
  want[256 + 0x10] = kNone;  // the small partner of a key without a capital stays
  EXPECT_EQ(Get(table_), want);
}

TEST_F(KeySetupProgram, WrapAroundAtBothEnds) {
  RunResult r = Run("keyletters", {"Left", "Right", "Left", K(0x2C), "Enter"});
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.shots.size(), 6u);
  ExpectLetterRow(r.shots[0], 0);
  ExpectLetterRow(r.shots[1], 31);  // Left on А goes to Я
  ExpectLetterRow(r.shots[2], 0);   // Right on Я goes to А
  ExpectLetterRow(r.shots[3], 31);
  ExpectLetterRow(r.shots[4], 0);  // after putting Я on a key, А comes next
  ExpectPicture(r.shots[4], {{0x2C, Cp("Я")}});
  Bytes want(768, kNone);
  want[256 + 0x2C] = Cp("Я");
  want[512 + 0x2C] = Cp("я");
  EXPECT_EQ(Get(table_), want);
}

TEST_F(KeySetupProgram, SignWrapAroundAtBothEnds) {
  RunResult r = Run("keysigns", {"Left", K(0x2B), "Right", "Left Right Right", "Enter"});
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.shots.size(), 6u);
  ExpectSignRow(r.shots[1], 9);  // Left on . goes to )
  ExpectPicture(r.shots[2], {{0x2B, ')'}});
  ExpectSignRow(r.shots[2], 9);  // the sign stays after it was put on a key
  ExpectSignRow(r.shots[3], 0);  // Right on ) goes to .
  ExpectSignRow(r.shots[4], 1);
  Bytes want(768, kNone);
  want[0x2B] = ')';
  EXPECT_EQ(Get(table_), want);
}

TEST_F(KeySetupProgram, OneSignOnSeveralKeysAndTakenOffAgain) {
  Put(table_, SampleTable());
  RunResult r =
      Run("keysigns", {K(0x1E) + " " + K(0x1F), "Right", K(0x1E), "Left", K(0x1F), "Enter"});
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.shots.size(), 7u);
  std::map<int, uint8_t> shown = {{0x34, '.'}, {0x02, '!'}, {0x1E, '.'}, {0x1F, '.'}};
  ExpectPicture(r.shots[1], shown);
  ExpectSignRow(r.shots[1], 0);
  shown[0x1E] = ',';  // a key that shows another sign takes the current one
  ExpectPicture(r.shots[3], shown);
  shown.erase(0x1F);  // the key that shows the current sign gives it up
  ExpectPicture(r.shots[5], shown);
  Bytes want = SampleTable();
  want[0x1E] = ',';
  EXPECT_EQ(Get(table_), want);
}

struct DelCase {
  const char* name;
  const char* program;
  std::vector<std::string> keys;
  bool cleared;  // does the edited plane end empty?
};

void PrintTo(const DelCase& c, std::ostream* os) {
  *os << c.name;
}

class DelKeys : public KeySetupProgram, public ::testing::WithParamInterface<DelCase> {};

TEST_P(DelKeys, ClearAndRestore) {
  const DelCase& c = GetParam();
  Put(table_, SampleTable());
  std::vector<std::string> keys = c.keys;
  keys.push_back("Enter");
  RunResult r = Run(c.program, keys);
  ASSERT_EQ(r.status, 0);
  const bool letters = std::string(c.program) == "keyletters";
  Bytes want = SampleTable();
  if (c.cleared) std::fill_n(want.begin() + (letters ? 256 : 0), 256, kNone);
  EXPECT_EQ(Get(table_), want);
  // The screen before Enter shows the plane as written.
  std::map<int, uint8_t> shown;
  for (auto& [scan, place] : KeyCells())
    if (want[(letters ? 256 : 0) + scan] != kNone) shown[scan] = want[(letters ? 256 : 0) + scan];
  ExpectPicture(r.shots.at(r.shots.size() - 2), shown);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DelKeys,
    ::testing::Values(
        DelCase{"LettersDelDelRestores", "keyletters", {"Del", "Del"}, false},
        DelCase{"LettersDelClears", "keyletters", {"Del"}, true},
        DelCase{"LettersThirdDelClearsAgain", "keyletters", {"Del", "Del", "Del"}, true},
        // The second Del after another key clears again and backs up the empty plane.
        DelCase{"LettersDelKeyDelDel", "keyletters", {"Del", "Right", "Del", "Del"}, true},
        DelCase{"LettersDelDelInOneBurst", "keyletters", {"Del Del"}, false},
        DelCase{"SignsDelDelRestores", "keysigns", {"Del", "Del"}, false},
        DelCase{"SignsThirdDelClearsAgain", "keysigns", {"Del", "Del", "Del"}, true},
        DelCase{"SignsDelKeyDelDel", "keysigns", {"Del", "Left", "Del", "Del"}, true},
        // Keys outside the picture other than the arrows and Del do nothing.
        DelCase{
            "LettersOtherKeysDoNothing", "keyletters", {"Tab Up Down F1 Backspace Home"}, false},
        DelCase{"SignsOtherKeysDoNothing", "keysigns", {"Tab Up Down F10 Space PgDn"}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(KeySetupProgram, DelDelScreenIsTheScreenBeforeDel) {
  Put(table_, SampleTable());
  RunResult r = Run("keyletters", {"Right", "Del", "Del", "Esc"});
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.shots.size(), 5u);
  ExpectPicture(r.shots[2], {});
  ExpectLetterRow(r.shots[2], 1);
  EXPECT_EQ(r.shots[3].cells, r.shots[1].cells);
}

TEST_F(KeySetupProgram, EscLeavesTheFileUntouched) {
  for (const char* program : {"keyletters", "keysigns"}) {
    SCOPED_TRACE(program);
    Put(table_, SampleTable());
    RunResult r = Run(program, {K(0x1E) + " " + K(0x30) + " Right " + K(0x02), "Del", "Esc"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Get(table_), SampleTable());
    EXPECT_FALSE(Exists(dir_ + "/russ_key.$$$"));
  }
  ::unlink(table_.c_str());
  RunResult r = Run("keyletters", {K(0x1E), "Esc"});
  EXPECT_FALSE(Exists(table_));
}

TEST_F(KeySetupProgram, EachProgramKeepsTheOtherOnesPlanes) {
  // Letters first, then signs, then letters once more.
  ASSERT_EQ(Run("keyletters", {K(0x21) + " " + K(0x2E), "Enter"}).status, 0);
  Bytes want(768, kNone);
  want[256 + 0x21] = Cp("А"), want[512 + 0x21] = Cp("а");
  want[256 + 0x2E] = Cp("Б"), want[512 + 0x2E] = Cp("б");
  EXPECT_EQ(Get(table_), want);

  RunResult signs = Run("keysigns", {K(0x21), "Right " + K(0x33), "Enter"});
  ASSERT_EQ(signs.status, 0);
  ExpectPicture(signs.shots[0], {});  // keysigns does not show the letters
  want[0x21] = '.';
  want[0x33] = ',';
  EXPECT_EQ(Get(table_), want);

  RunResult letters = Run("keyletters", {"Right Right " + K(0x33), "Enter"});
  ASSERT_EQ(letters.status, 0);
  ExpectPicture(letters.shots[0], {{0x21, Cp("А")}, {0x2E, Cp("Б")}});
  want[256 + 0x33] = Cp("В"), want[512 + 0x33] = Cp("в");
  EXPECT_EQ(Get(table_), want);

  // And signs first on an empty directory, letters after.
  ::unlink(table_.c_str());
  ASSERT_EQ(Run("keysigns", {"Left " + K(0x0B), "Enter"}).status, 0);
  ASSERT_EQ(Run("keyletters", {K(0x0B), "Enter"}).status, 0);
  Bytes both(768, kNone);
  both[0x0B] = ')';
  both[256 + 0x0B] = Cp("А"), both[512 + 0x0B] = Cp("а");
  EXPECT_EQ(Get(table_), both);
}

TEST_F(KeySetupProgram, ShortFileCountsAsNoTable) {
  // 500 bytes: the whole sign plane and part of the capital plane, all Ж. Were
  // it taken, Ж would stand on the keys of the capital plane's first half.
  const Bytes shortFile(500, Cp("Ж"));
  for (const char* program : {"keyletters", "keysigns"}) {
    SCOPED_TRACE(program);
    Put(table_, shortFile);
    RunResult r = Run(program, {"Esc"});
    ASSERT_EQ(r.status, 0);
    ExpectPicture(r.shots.at(0), {});
    EXPECT_EQ(Get(table_), shortFile);
  }
  RunResult r = Run("keyletters", {K(0x10), "Enter"});
  ASSERT_EQ(r.status, 0);
  Bytes want(768, kNone);
  want[256 + 0x10] = Cp("А"), want[512 + 0x10] = Cp("а");
  EXPECT_EQ(Get(table_), want);
}

// What stands where the table should be, and what the program must say.
enum class InPlace { Directory, Fifo, Link };

struct WriteFailure {
  const char* name;
  const char* program;
  InPlace inPlace;
  const char* says;  // on standard error, after the screen's "Write error!"
};

void PrintTo(const WriteFailure& c, std::ostream* os) {
  *os << c.name;
}

class FailedWrite : public KeySetupProgram, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(FailedWrite, OldTableStaysAndWriteErrorIsShown) {
  const WriteFailure& c = GetParam();
  const std::string elsewhere = dir_ + "/elsewhere";
  Put(elsewhere, SampleTable());
  switch (c.inPlace) {
    case InPlace::Directory:
      ASSERT_EQ(::mkdir(table_.c_str(), 0755), 0);
      Put(table_ + "/inside", SampleTable());
      break;
    case InPlace::Fifo:
      ASSERT_EQ(::mkfifo(table_.c_str(), 0666), 0);
      break;
    case InPlace::Link:
      ASSERT_EQ(::symlink("elsewhere", table_.c_str()), 0);
      break;
  }
  struct stat before {};
  ASSERT_EQ(::lstat(table_.c_str(), &before), 0);
  RunResult r = Run(c.program, {K(0x1E) + " " + K(0x1F), "Del", "Enter"});
  EXPECT_EQ(r.status, 1);
  ASSERT_FALSE(r.shots.empty());
  ExpectClearedScreen(r.shots.back(), "Write error!");
  EXPECT_EQ(r.err.rfind(std::string(c.program) + ": russ_key.tab: " + c.says, 0), 0u) << r.err;
  EXPECT_NE(r.err.find("; run the program in a folder you may write to"), std::string::npos);
  struct stat after {};
  ASSERT_EQ(::lstat(table_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same thing stands there
  EXPECT_EQ(Get(c.inPlace == InPlace::Directory ? table_ + "/inside" : elsewhere), SampleTable());
  EXPECT_EQ(ScratchFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWrite,
    ::testing::Values(
        WriteFailure{"LettersDirectoryInPlace", "keyletters", InPlace::Directory, "is a folder"},
        WriteFailure{"SignsDirectoryInPlace", "keysigns", InPlace::Directory, "is a folder"},
        WriteFailure{"LettersFifoInPlace", "keyletters", InPlace::Fifo, "is a FIFO"},
        WriteFailure{"SignsFifoInPlace", "keysigns", InPlace::Fifo, "is a FIFO"},
        WriteFailure{"LettersLinkInPlace", "keyletters", InPlace::Link, "is a symbolic link"},
        WriteFailure{"SignsLinkInPlace", "keysigns", InPlace::Link, "is a symbolic link"}),
    [](const auto& param) { return std::string(param.param.name); });

// The same, with the program run in this process and the device full after
// 200 bytes, in the second record of the table.
TEST_F(KeySetupProgram, FullDeviceKeepsTheOldTable) {
  Put(table_, SampleTable());
  const std::string here = platform::CurrentDirectory();
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  testing_support::FreshMachine(K(0x1E) + "\nEnter\n");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int status = testing_support::RunUntilHaltF([] { RunKeySetup(SetupKind::Letters); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(::chdir(here.c_str()), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(testing_support::RowBytes(0, 0, 13), "Write error! ");
  EXPECT_NE(testing_support::LastHaltText().find(": russ_key.tab: cannot write (File too large); "),
            std::string::npos)
      << testing_support::LastHaltText();
  EXPECT_EQ(platform::Video().mode, 3);
  EXPECT_EQ(Get(table_), SampleTable());
  EXPECT_EQ(ScratchFiles(), std::vector<std::string>{});
}

// The table that comes with the programs: ЙЦУКЕН capitals, their small
// letters, and the signs of docs/keys.md.
TEST(DefaultKeyTable, HoldsTheRussianLayout) {
  std::ifstream in(TUTOR_BIN_DIR "/russ_key.tab", std::ios::binary);
  ASSERT_TRUE(in);
  const Bytes t(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(t.size(), 768u);
  const std::pair<int, const char*> rows[] = {
      {0x10, "ЙЦУКЕНГШЩЗХЪ"}, {0x1E, "ФЫВАПРОЛДЖЭ"}, {0x2C, "ЯЧСМИТЬБЮ"}};
  Bytes want(768, kNone);
  for (auto [first, keys] : rows) {
    std::string cp;
    ASSERT_TRUE(platform::Utf8ToCp866(keys, cp));
    for (size_t i = 0; i < cp.size(); ++i) {
      const int scan = first + static_cast<int>(i);
      const size_t letter = kCaps.find(cp[i]);
      ASSERT_NE(letter, std::string::npos);
      want[256 + scan] = static_cast<uint8_t>(kCaps[letter]);
      want[512 + scan] = static_cast<uint8_t>(kSmall[letter]);
    }
  }
  const std::pair<int, char> signs[] = {{0x35, '.'}, {0x34, '.'}, {0x33, ','}, {0x07, ':'},
                                        {0x05, ';'}, {0x03, '"'}, {0x0C, '-'}, {0x02, '!'},
                                        {0x08, '?'}, {0x0A, '('}, {0x0B, ')'}};
  for (auto [scan, sign] : signs) want[scan] = static_cast<uint8_t>(sign);
  EXPECT_EQ(t, want);
}

// The build types the table with the two programs; typing it again gives it again.
TEST_F(KeySetupProgram, DefaultTableIsWhatTheProgramsWrite) {
  auto script = [](const char* name) {
    std::ifstream in(std::string(TUTOR_SOURCE_DIR "/setup/") + name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  ASSERT_EQ(Run("keyletters", script("default_letters.keys")).status, 0);
  ASSERT_EQ(Run("keysigns", script("default_signs.keys")).status, 0);
  EXPECT_EQ(Get(table_), Get(TUTOR_BIN_DIR "/russ_key.tab"));
}

}  // namespace
