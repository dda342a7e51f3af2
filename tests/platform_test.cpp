#include <gtest/gtest.h>

#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosfile.h"
#include "platform/dosmem.h"
#include "platform/frontends/key_script.h"
#include "platform/program.h"
#include "platform/textmode.h"
#include "tests/support/test_support.h"

using namespace platform;
using namespace platform::literals;

TEST(Cp866, LiteralsConvertAtCompileTime) {
  constexpr std::string_view s = "Да ё Ё №"_866;
  EXPECT_EQ(s, std::string_view("\x84\xA0 \xF1 \xF0 \xFC"));
  std::string out;
  EXPECT_TRUE(Utf8ToCp866("Привет", out));
  EXPECT_EQ(Cp866ToUtf8(out), "Привет");
  size_t bad = 0;
  std::string junk;
  EXPECT_FALSE(Utf8ToCp866("ab\xE2\x82", junk, &bad));  // truncated sequence
  EXPECT_EQ(bad, 2u);
  EXPECT_FALSE(Utf8ToCp866("€", junk, &bad));  // no CP866 code
}

TEST(Cp866, CodePointsOfATextMarkEachMalformedByte) {
  EXPECT_EQ(platform::Utf8ToCodePoints("aЖ€"), U"aЖ€");
  // A stray byte, a truncated character and an overlong "/" each give U+FFFD
  // per byte, and decoding goes on after them.
  EXPECT_EQ(platform::Utf8ToCodePoints("\xFF"
                                       "a\xE2\x82"
                                       "b\xC0\xAF"),
            U"\uFFFD"
            "a\uFFFD\uFFFD"
            "b\uFFFD\uFFFD");
}

TEST(BiosKeyboard, HoldsFifteenKeysAndFlushes) {
  testing_support::FreshMachine();
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(BiosStoreKey(static_cast<uint8_t>('a' + i), 0x1E));
  EXPECT_FALSE(BiosStoreKey('z', 0x2C)) << "a full buffer refuses silently";
  EXPECT_EQ(BiosKeysWaiting(), 15);
  EXPECT_EQ(BiosReadKey() & 0xFF, 'a');
  BiosFlush();
  EXPECT_FALSE(BiosKeyWaiting());
}

TEST(BiosKeyboard, ShiftShownWhileTheShiftedKeyIsRead) {
  testing_support::FreshMachine("\"Aa\"");
  EXPECT_EQ(BiosReadKey(), 0x1E41);
  EXPECT_EQ(BiosShiftFlags() & (kShiftLeft | kShiftRight), kShiftLeft);
  EXPECT_EQ(BiosReadKey(), 0x1E61);
  EXPECT_EQ(BiosShiftFlags() & (kShiftLeft | kShiftRight), 0);
}

TEST(KeyScript, TokensGiveBiosKeys) {
  struct Case {
    const char* script;
    std::vector<uint16_t> words;  // scan << 8 | ascii
  } cases[] = {
      {"Enter Esc Backspace Space", {0x1C0D, 0x011B, 0x0E08, 0x3920}},
      {"Up Down Left Right Home End Del F1 F10",
       {0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x5300, 0x3B00, 0x4400}},
      // Cyrillic by the standard Russian layout, the CP866 code as ASCII byte.
      {"\"ф,Я\"", {0x1EE4, 0x332C, 0x2C9F}},
      {"key:4D:00 Shift+\"a\"", {0x4D00, 0x1E41}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptLine> lines;
    std::string err;
    ASSERT_TRUE(ParseKeyScript(c.script, lines, err)) << c.script << ": " << err;
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].keys.size(), c.words.size()) << c.script;
    for (size_t i = 0; i < c.words.size(); ++i)
      EXPECT_EQ(lines[0].keys[i].scan << 8 | lines[0].keys[i].ascii, c.words[i]) << c.script;
  }
}

TEST(KeyScript, RejectsBadScripts) {
  const char* bad[] = {
      "Enterr", "\"abc",        "key:4D",  "Enter wait:100", "\"0123456789abcdef\"",
      "\"€\"",  "\"\xC0\xAF\"", "\"\xD0\""};
  for (const char* s : bad) {
    std::vector<ScriptLine> lines;
    std::string err;
    EXPECT_FALSE(ParseKeyScript(s, lines, err)) << s;
    EXPECT_FALSE(err.empty());
  }
}

TEST(Headless, WaitBurstEndsADelayAndExhaustionHalts) {
  testing_support::FreshMachine("# comment\nwait:500 Enter\n");
  uint64_t start = NowMs();
  for (int i = 0; i < 8000 && !BiosKeyWaiting(); ++i) DelayMs(1);
  EXPECT_EQ(NowMs() - start, 500u);
  EXPECT_EQ(BiosReadKey(), 0x1C0D);
  int code = testing_support::RunUntilHaltF([] { BiosReadKey(); });
  EXPECT_EQ(code, 3);
}

TEST(Crt, WindowWritesWrapsAndScrolls) {
  testing_support::FreshMachine();
  Window(11, 3, 20, 4);  // 10 columns, 2 rows
  TextAttr(0x20);
  ClrScr();
  CrtWrite("0123456789abc\r\nxy");
  // "0123456789" filled row 2 and wrapped; "abc" went to row 3; CR LF scrolled.
  EXPECT_EQ(testing_support::RowBytes(2, 10, 10), "abc       ");
  EXPECT_EQ(testing_support::RowBytes(3, 10, 10), "xy        ");
  EXPECT_EQ(CellAttr(3, 12), 0x20);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  CrtWrite("\b\bQ");
  EXPECT_EQ(testing_support::RowBytes(3, 10, 3), "Qy ");
}

TEST(DosFile, ErrorsCarryDosCodes) {
  DosFile f;
  EXPECT_EQ(DosOpenRead("/nonexistent-dir-xyz/file", f), 2);
  EXPECT_EQ(DosOpenRead("/", f), 5) << "a folder is no file";
}

TEST(DosFile, DirectoryPartKeepsTheSeparator) {
  EXPECT_EQ(DirectoryPart("/opt/tutor/tutor"), "/opt/tutor/");
  EXPECT_EQ(DirectoryPart("C:TUTOR.EXE"), "C:");
  EXPECT_EQ(DirectoryPart("tutor"), "");
}

TEST(Heap, BudgetMarksAndRelease) {
  SetHeapSize(1000);
  void* a = HeapAlloc(500);
  ASSERT_NE(a, nullptr);
  HeapMark m = HeapGetMark();
  EXPECT_NE(HeapAlloc(400), nullptr);
  EXPECT_EQ(HeapAlloc(200), nullptr) << "the budget is spent";
  HeapRelease(m);
  EXPECT_NE(HeapAlloc(200), nullptr);
  HeapFree(a);
  EXPECT_GE(HeapMaxAvail(), 500u);
  SetHeapSize(kDefaultHeapBytes);
}
