// The line editors and the pupil name entry: keys through the key table planes,
// the refusals that chirp, cursor movement, display attributes.
#include "keyboard/editors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "journal/given_name.h"
#include "keyboard/key_reader.h"
#include "keyboard/name_entry.h"
#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "tests/support/sound_recorder.h"
#include "tests/support/test_support.h"

using namespace platform::literals;
using testing_support::FreshRecordingMachine;
using testing_support::Recording;

namespace {

// Scan codes of the US keys the scripts type: q w e r t (10h-14h), ',' (33h), '.' (34h).
void InstallKeyTable() {
  uint8_t* t = Kbd().keyTable;
  std::memset(t, kNoChar, 768);
  const struct {
    uint8_t scan;
    const char* capital;
    const char* small;
    const char* sign;
  } keys[] = {{0x10, "Й", "й", "!"}, {0x11, "Ц", "ц", "~"}, {0x12, "У", "у", "?"},
              {0x13, "~", "к", "~"}, {0x14, "Е", "~", "~"}, {0x33, "~", "~", ","},
              {0x34, "~", "~", "."}};
  for (const auto& k : keys) {
    std::string c, s, g;
    platform::Utf8ToCp866(k.capital, c);
    platform::Utf8ToCp866(k.small, s);
    platform::Utf8ToCp866(k.sign, g);
    t[kCapitalPlane + k.scan] = static_cast<uint8_t>(c[0]);
    t[kSmallPlane + k.scan] = static_cast<uint8_t>(s[0]);
    t[kSignPlane + k.scan] = static_cast<uint8_t>(g[0]);
  }
}

std::string Cp(const char* utf8) {
  std::string out;
  platform::Utf8ToCp866(utf8, out);
  return out;
}

enum class Ed { Upper, Letters, Name, Signs };

std::string RunEditor(Ed ed, uint16_t maxLen, std::string_view trailer) {
  switch (ed) {
    case Ed::Upper:
      return EditUpperLetters(maxLen, trailer);
    case Ed::Letters:
      return EditLetters(maxLen, trailer);
    case Ed::Name:
      return EditName(maxLen, trailer);
    default:
      return EditSigns(maxLen, trailer);
  }
}

struct EditCase {
  const char* what;
  Ed editor;
  uint16_t maxLen;
  const char* script;
  const char* expected;  // UTF-8
  int chirps;
  bool lock = true;
};

void PrintTo(const EditCase& k, std::ostream* os) {
  *os << k.what;
}

class EditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditorKeys, GivesTheTypedText) {
  const EditCase& k = GetParam();
  Recording rec;
  FreshRecordingMachine(k.script, rec);
  InstallKeyTable();
  Session().giveUpLock = k.lock;
  std::string result;
  int status =
      testing_support::RunUntilHaltF([&] { result = RunEditor(k.editor, k.maxLen, "  "); });
  ASSERT_EQ(status, -1) << "the editor did not end where expected";
  EXPECT_EQ(result, Cp(k.expected));
  EXPECT_EQ(testing_support::ChirpStarts(rec.sounds).size(), static_cast<size_t>(k.chirps));
  EXPECT_EQ(platform::BiosKeysWaiting(), 0);
  EXPECT_FALSE(platform::CursorShown());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditorKeys,
    ::testing::Values(
        EditCase{"lettersSmall", Ed::Letters, 10, "\"qwe\" Enter", "йцу", 0},
        EditCase{"lettersShiftFirst", Ed::Letters, 10, "Shift+\"q\" \"we\" Enter", "Йцу", 0},
        EditCase{"lettersCyrillicAscii", Ed::Letters, 10, "\"йЦ\" Enter", "йЦ", 0},
        EditCase{"lettersNoCapital", Ed::Letters, 10, "\"r\" Shift+\"r\" Enter", "", 2},
        EditCase{"lettersNoSmall", Ed::Letters, 10, "\"t\" Shift+\"t\" Enter", "Е", 1},
        EditCase{"lettersUnknownKey", Ed::Letters, 10, "\"z\" \"1\" Enter", "", 2},
        EditCase{"lettersMaxLen", Ed::Letters, 2, "\"qwe\" Enter", "йц", 1},
        EditCase{"lettersBlankIgnored", Ed::Letters, 10, "Space \"q\" Space Enter", "й", 0},
        EditCase{"backspaceAtStart", Ed::Letters, 10, "Backspace \"q\" Enter", "й", 1},
        EditCase{"backspace", Ed::Letters, 10, "\"qw\" Backspace Enter", "й", 0},
        EditCase{"backspaceInside", Ed::Letters, 10, "\"qwe\" Left Backspace Enter", "йу", 0},
        EditCase{"delAtEnd", Ed::Letters, 10, "\"qw\" Del Enter", "йц", 1},
        EditCase{"homeDel", Ed::Letters, 10, "\"qwe\" Home Del Enter", "цу", 0},
        EditCase{"homeInserts", Ed::Letters, 10, "\"qw\" Home \"e\" Enter", "уйц", 0},
        EditCase{"leftStops", Ed::Letters, 10, "\"qw\" Left Left Left \"e\" End \"q\" Enter",
                 "уйцй", 0},
        EditCase{"rightStops", Ed::Letters, 10, "\"qw\" Left Right Right Right \"e\" Enter", "йцу",
                 0},
        EditCase{"otherKeysNothing", Ed::Letters, 10, "\"q\" F10 Up Down Tab key:10:00 Enter", "й",
                 0},
        EditCase{"escUnderLock", Ed::Letters, 10, "\"qw\" Esc", "?", 0},
        EditCase{"escConfirmed", Ed::Letters, 10, "\"qw\" Esc\nEnter", "?", 0, false},
        EditCase{"escDeclined", Ed::Letters, 10, "\"q\" Esc\nDown\nEnter\n\"w\" Enter", "йц", 0,
                 false},
        EditCase{"f1InTheMiddle", Ed::Letters, 10, "\"qw\" Left F1\nEsc\n\"e\" Enter", "йуц", 0},
        EditCase{"upperIgnoresShift", Ed::Upper, 10, "\"q\" Shift+\"w\" \"t\" Enter", "ЙЦЕ", 0},
        EditCase{"upperNoCapital", Ed::Upper, 10, "\"r\" Enter", "", 1},
        EditCase{"upperMaxLen", Ed::Upper, 1, "\"qw\" Backspace \"e\" Enter", "У", 1},
        EditCase{"nameShift", Ed::Name, 19, "Shift+\"w\" \"qe\" Space Enter", "Цйу", 0},
        EditCase{"nameMaxLen", Ed::Name, 3, "\"qweq\" Home Del \"t\" Enter", "цу", 2},
        EditCase{"signsOne", Ed::Signs, 1, "\",\"", ",", 0},
        EditCase{"signsBlank", Ed::Signs, 1, "Space", " ", 0},
        EditCase{"signsRefused", Ed::Signs, 1, "\"w\" \"r\"\n\".\"", ".", 2},
        EditCase{"signsPlaneOnly", Ed::Signs, 2, "Shift+\"q\" \"e\"", "!?", 0},
        EditCase{"signsTwo", Ed::Signs, 2, "\",\"\n\".\"", ",.", 0},
        EditCase{"signsBackspace", Ed::Signs, 2, "\",\" Backspace\n\".\"\n\",\"", ".,", 0},
        EditCase{"signsEndEnds", Ed::Signs, 2, "\",\" Left \".\"\nEnd", ".,", 0},
        EditCase{"signsRightEnds", Ed::Signs, 2, "\",\" Left \".\" Left\nRight\nRight", ".,", 0},
        EditCase{"signsEnter", Ed::Signs, 3, "\",\" Enter", ",", 0},
        EditCase{"signsEsc", Ed::Signs, 3, "\",\" Esc", "?", 0}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(Editors, PlaceholderAttributesAndCursor) {
  struct {
    Ed editor;
    bool placeholder;
    uint8_t typingAttr;
  } cases[] = {{Ed::Upper, true, 0x43},
               {Ed::Letters, true, 0x23},
               {Ed::Name, false, 0x23},
               {Ed::Signs, false, 0x23}};
  for (const auto& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.editor));
    Recording rec;
    FreshRecordingMachine(k.editor == Ed::Signs ? "\"e\"\nEnter" : "\"q\"\nEnter", rec);
    InstallKeyTable();
    Session().giveUpLock = true;
    FillScreen();
    platform::GotoXY(11, 6);  // row 5, column 10
    std::string result = RunEditor(k.editor, 5, "ab");
    ASSERT_EQ(rec.waits.size(), 2u);
    const auto& first = rec.waits[0];
    EXPECT_TRUE(first.cursorShown);
    EXPECT_EQ(first.cursorRow, 5);
    EXPECT_EQ(first.cursorCol, 10);
    if (k.placeholder) {
      EXPECT_EQ(first.Bytes(5, 10, 4),
                "\x0E\x0F"
                "ab");
      EXPECT_EQ(first.Attr(5, 10), 0x23);
      EXPECT_EQ(first.Attr(5, 11), 0x23);
      EXPECT_EQ(first.Attr(5, 12), 0x20);
    } else {
      EXPECT_EQ(first.Bytes(5, 10, 2), "ab");
      EXPECT_EQ(first.Attr(5, 10), 0x20);
    }
    const auto& second = rec.waits[1];
    EXPECT_EQ(second.Bytes(5, 10, 3), result + "ab");
    EXPECT_EQ(second.Attr(5, 10), k.typingAttr);
    EXPECT_EQ(second.Attr(5, 11), 0x20);
    EXPECT_EQ(second.cursorCol, 11);
    EXPECT_TRUE(second.cursorShown);
    // After Enter: the text in 23h, the trailer in 20h, the cursor hidden.
    EXPECT_EQ(platform::CellAttr(5, 10), 0x23);
    EXPECT_EQ(platform::CellAttr(5, 11), 0x20);
    EXPECT_EQ(platform::CellAttr(5, 12), 0x20);
    EXPECT_FALSE(platform::CursorShown());
  }
}

TEST(Editors, ConfirmedGiveUpShowsTheQuestionMark) {
  Recording rec;
  FreshRecordingMachine("\"qwe\"\nEsc\nEnter", rec);
  InstallKeyTable();
  FillScreen();
  platform::GotoXY(21, 4);
  EXPECT_EQ(EditUpperLetters(5, "xyz   "), "?");
  EXPECT_TRUE(Session().abortFlag);
  EXPECT_EQ(testing_support::RowBytes(3, 20, 9), "?xyz     ");
  EXPECT_EQ(platform::CellAttr(3, 20), 0x23);
  EXPECT_EQ(platform::CellAttr(3, 21), 0x20);
}

TEST(Editors, F1GivesBackTheSameTextAndCursor) {
  Recording rec;
  FreshRecordingMachine("\"qwe\" Left\nF1\nEsc\nEnter", rec);
  InstallKeyTable();
  Session().giveUpLock = true;
  FillScreen();
  platform::GotoXY(3, 3);
  EXPECT_EQ(EditLetters(5, " "), Cp("йцу"));
  ASSERT_EQ(rec.waits.size(), 4u);
  EXPECT_EQ(rec.waits[3].text, rec.waits[1].text);
  EXPECT_EQ(rec.waits[3].cursorCol, rec.waits[1].cursorCol);
  EXPECT_EQ(rec.waits[3].cursorCol, 2 + 2);
  EXPECT_TRUE(rec.waits[3].cursorShown);
  EXPECT_FALSE(rec.waits[2].cursorShown);  // the viewer hides it
}

TEST(ReadSignKey, TakesOnlyTheJoinKeys) {
  struct {
    const char* script;
    const char* expected;
  } cases[] = {{"\"a\" Enter", "/"},    {"\"/\"", "/"},
               {"Space", " "},          {"\"q\" \"-\"", "-"},
               {"Esc", "\x1B"},         {"key:20:00 key:2D:00 Space", " "},
               {"F1\nEsc\n\"-\"", "-"}, {"Backspace Del Enter", "/"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.script);
    Recording rec;
    FreshRecordingMachine(k.script, rec);
    Session().giveUpLock = true;
    FillScreen();
    platform::GotoXY(41, 11);
    EXPECT_EQ(ReadSignKey("next"), k.expected);
    EXPECT_EQ(testing_support::ChirpStarts(rec.sounds).size(), 0u);
    EXPECT_EQ(platform::CellChar(10, 40), 0x17);
    EXPECT_EQ(platform::CellAttr(10, 40), 0xA3);
    EXPECT_EQ(testing_support::RowBytes(10, 41, 4), "next");
    EXPECT_EQ(platform::CellAttr(10, 41), 0x20);
    EXPECT_EQ(platform::TextAttr(), 0x20);
    EXPECT_FALSE(platform::CursorShown());
  }
}

// ---------------------------------------------------------------- pupil name entry

struct NameCase {
  const char* what;
  const char* script;
  const char* name;  // UTF-8
  int chirps;
};

void PrintTo(const NameCase& k, std::ostream* os) {
  *os << k.what;
}

class NameEntry : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameEntry, SetsThePupilName) {
  const NameCase& k = GetParam();
  Recording rec;
  FreshRecordingMachine(k.script, rec);
  InstallKeyTable();
  Session().giveUpLock = true;
  FillScreen();
  for (int c = 0; c < 80; ++c) platform::PutCell(9, c, static_cast<uint8_t>('A' + c % 26), 0x2B);
  std::vector<uint8_t> before(platform::TextMemory(), platform::TextMemory() + 4000);
  ASSERT_EQ(testing_support::RunUntilHaltF([] { EnterPupilName(); }), -1);
  EXPECT_EQ(Session().pupilName, Cp(k.name));
  EXPECT_EQ(testing_support::ChirpStarts(rec.sounds).size(), static_cast<size_t>(k.chirps));
  std::vector<uint8_t> after(platform::TextMemory(), platform::TextMemory() + 4000);
  EXPECT_EQ(after, before) << testing_support::SideBySide(before.data(), after.data());
  EXPECT_EQ(Screen().depth, 0);
  EXPECT_EQ(platform::Crt().right, 80);
  EXPECT_EQ(platform::Crt().left, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameEntry,
    ::testing::Values(NameCase{"emptyIsIncognito", "Enter\nEnter", "Incognito", 0},
                      NameCase{"typed", "Shift+\"w\" \"qe\" Enter\nShift+\"q\" \"we\" Enter", "Йцу",
                               0},
                      NameCase{"escInFirstName", "\"qq\" Enter\n\"q\" Esc", "Incognito", 0},
                      NameCase{"escInSurname", "\"qq\" Esc\nShift+\"e\" Enter", "У", 0},
                      NameCase{"blankIgnoredNoLetterChirps",
                               "Enter\n\"q\" Space \"r\" \"z\" \"w\" Enter", "йц", 2},
                      NameCase{"twentiethRefused", "Enter\n\"qwqwqwqwqwqwqwq\"\n\"wqwqe\" Enter",
                               "йцйцйцйцйцйцйцйцйцй", 1}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(NameEntryScreen, DialogLayoutAndTheWipeAfterEsc) {
  Recording rec;
  FreshRecordingMachine("\"qweqwe\" Esc\nEnter", rec);
  InstallKeyTable();
  Session().giveUpLock = true;
  FillScreen();
  EnterPupilName();
  ASSERT_EQ(rec.waits.size(), 2u);
  const auto& d = rec.waits[0];
  EXPECT_EQ(d.Char(6, 20), 1);
  EXPECT_EQ(d.Char(12, 60), 4);
  EXPECT_EQ(d.Bytes(7, 30, 21), std::string("Введите фамилию и имя"_866));
  for (int c = 22; c <= 58; ++c) EXPECT_EQ(d.Attr(7, c), 0x67) << c;
  EXPECT_EQ(d.Attr(7, 21), 0x20);
  EXPECT_EQ(d.Attr(7, 59), 0x20);
  EXPECT_EQ(d.Char(7, 59), 0xDC);
  EXPECT_EQ(d.Char(8, 20), 0x0A);
  EXPECT_EQ(d.Char(8, 21), 0x0B);
  EXPECT_EQ(d.Char(8, 22), 0x0B);
  for (int c = 23; c <= 59; ++c) EXPECT_EQ(d.Char(8, c), 0x11) << c;
  EXPECT_EQ(d.Char(8, 60), 0x0C);
  EXPECT_EQ(d.Bytes(10, 23, 10), std::string("Фамилия : "_866));
  EXPECT_EQ(d.Bytes(11, 23, 10), std::string("    Имя : "_866));
  EXPECT_EQ(d.cursorRow, 10);
  EXPECT_EQ(d.cursorCol, 33);
  EXPECT_TRUE(d.cursorShown);
  // The surname gave up: "?" and the blank stay, the rest of the row is wiped
  // up to the frame, which stays.
  const auto& n = rec.waits[1];
  EXPECT_EQ(n.Bytes(10, 33, 27), "?" + std::string(26, ' '));
  EXPECT_EQ(n.Attr(10, 33), 0x23);
  for (int c = 34; c <= 59; ++c) EXPECT_EQ(n.Attr(10, c), 0x20) << c;
  EXPECT_EQ(n.Char(10, 60), 6);
  EXPECT_EQ(n.cursorRow, 11);
  EXPECT_EQ(n.cursorCol, 33);
  EXPECT_EQ(Session().pupilName, "Incognito");
}

}  // namespace

// A name the embedding page gives stands in both fields, the cursor after it:
// Enter keeps it, Backspace mends it; without one the fields start empty.
TEST(NameEntryScreen, GivenNameStandsReadyInTheFields) {
  struct Case {
    const char* script;
    const char* surname;  // UTF-8
    const char* name;
  } cases[] = {
      {"Enter\nEnter", "Иванов", "Петя"},
      {"Enter\nBackspace Backspace \"e\" Enter", "Иванов", "Пеу"},
  };
  journal::GivePupilName("Ŝmidt", std::string(25, 'x'));
  EXPECT_EQ(Session().givenSurname, "midt");
  EXPECT_EQ(Session().givenName, std::string(19, 'x'));
  for (const Case& c : cases) {
    Recording rec;
    FreshRecordingMachine(c.script, rec);
    InstallKeyTable();
    Session().giveUpLock = true;
    journal::GivePupilName("Иванов", "Петя");
    FillScreen();
    EnterPupilName();
    EXPECT_EQ(Session().pupilSurname, Cp(c.surname)) << c.script;
    EXPECT_EQ(Session().pupilName, Cp(c.name)) << c.script;
    ASSERT_FALSE(rec.waits.empty());
    const auto& first = rec.waits[0];
    EXPECT_EQ(first.Bytes(10, 33, 7), Cp("Иванов") + " ");
    EXPECT_EQ(first.Attr(10, 33), 0x23);
    EXPECT_EQ(first.cursorCol, 39);
  }
}
