// The lesson script reader: CR LF framing, the 255-character cut, directives,
// positions, and the authors' dump under Scroll Lock.
#include "lessondata/script_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/textmode.h"
#include "tests/support/test_support.h"

using namespace platform::literals;
using testing_support::RowBytes;

namespace {

// Puts a script into the lesson buffer as the loader leaves it.
void Load(const std::string& text) {
  ReleaseSection();
  ScriptState& s = Script();
  s.length = static_cast<int32_t>(text.size());
  s.buffer = text.empty() ? nullptr : static_cast<uint8_t*>(platform::HeapAlloc(text.size()));
  if (!text.empty()) std::memcpy(s.buffer, text.data(), text.size());
  s.cursor = 1;
}

std::vector<std::string> AllLines() {
  std::vector<std::string> lines;
  std::string line;
  while (!AtScriptEnd()) {
    ReadScriptLine(line);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(ScriptReader, LinesAreFramedByCrLf) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"empty script", "", {}},
      {"last line without CR LF", "one\r\ntwo", {"one", "two"}},
      {"last line with CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"lone CR at the end belongs to the line", "one\r\ntwo\r", {"one", "two\r"}},
      {"CR without LF and LF alone are ordinary", "a\rb\nc\r\nd", {"a\rb\nc", "d"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
      {"a line of 300 is cut to 255",
       std::string(300, 'z') + "\r\nnext",
       {std::string(255, 'z'), "next"}},
  };
  for (const Case& c : cases) {
    testing_support::FreshMachine();
    Load(c.script);
    EXPECT_EQ(AllLines(), c.lines) << c.what;
    EXPECT_TRUE(AtScriptEnd()) << c.what;
    std::string line = "junk";
    ReadScriptLine(line);
    EXPECT_EQ(line, "") << c.what << ": reading past the end gives empty lines";
  }
}

// The lesson buffer has exactly the length of the section: a read one byte past
// its end is an overrun that the sanitizer run reports. Every length from 1 to
// 33 (so every distance from a 16-byte boundary) ends once in a CR, once in a
// CR LF and once in an ordinary byte.
TEST(ScriptReader, ReadingToTheLastByteStaysInsideTheBuffer) {
  for (size_t n = 1; n <= 33; ++n) {
    for (const char* end : {"\r", "\r\n", "x"}) {
      std::string script(n, 'a');
      script.replace(n - std::min(n, std::strlen(end)), std::strlen(end), end);
      testing_support::FreshMachine();
      Load(script);
      const std::vector<std::string> lines = AllLines();
      ASSERT_FALSE(lines.empty()) << n << " " << end;
      std::string joined;
      for (const std::string& l : lines) joined += l + "\r\n";
      const bool crlf = script.size() >= 2 && script.compare(script.size() - 2, 2, "\r\n") == 0;
      EXPECT_EQ(joined, crlf ? script : script + "\r\n") << n << " " << end;
      EXPECT_TRUE(AtScriptEnd());
    }
  }
}

TEST(ScriptReader, NextDirectiveFindsLetters) {
  struct Case {
    const char* what;
    std::string script;
    std::string letters;  // every NextDirective result until "#"
  };
  const Case cases[] = {
      {"empty", "", "#"},
      {"no directives", "comment\r\nmore", "#"},
      {"comments before the first", "note\r\n@H\r\nTitle\r\n@Q rest ignored\r\nbody", "HQ#"},
      {"a directive on the last line is dropped", "@T\r\npage\r\n@Q", "T#"},
      {"a directive on the last line with CR LF is dropped too", "@T\r\npage\r\n@Q\r\n", "T#"},
      {"a space before @ makes no directive", " @Q\r\nx\r\n@T\r\ny", "T#"},
      {"@@ yields @", "@@\r\nx\r\n@T\r\ny", "@T#"},
      {"@# ends like the end", "@#\r\nx\r\n@T\r\ny", "#T#"},
  };
  for (const Case& c : cases) {
    testing_support::FreshMachine();
    Load(c.script);
    std::string got;
    char d;
    do {
      d = NextDirective();
      got += d;
    } while (d != '#' || !AtScriptEnd());
    EXPECT_EQ(got, c.letters) << c.what;
  }
}

TEST(ScriptReader, BodyLinesLeftUnreadAreSkipped) {
  testing_support::FreshMachine();
  Load("@Q\r\nfirst\r\nsecond\r\nthird\r\n@T\r\npage\r\n");
  EXPECT_EQ(NextDirective(), 'Q');
  std::string line;
  ReadScriptLine(line);
  EXPECT_EQ(line, "first");
  EXPECT_EQ(NextDirective(), 'T');
  ReadScriptLine(line);
  EXPECT_EQ(line, "page");
}

TEST(ScriptReader, LoneAtStopsWithBadData) {
  testing_support::FreshMachine();
  Load("@H\r\ntitle\r\n@\r\nmore");
  EXPECT_EQ(NextDirective(), 'H');
  platform::GotoXY(5, 3);
  platform::TextAttr(0x1E);
  const int code = testing_support::RunUntilHalt([] { NextDirective(); });
  EXPECT_EQ(code, 1);
  // Written at the cursor, in the current attribute, nothing cleared; the bell
  // character itself takes no cell.
  EXPECT_EQ(RowBytes(2, 4, 18), std::string("Bad data (@-error)"_866));
  EXPECT_EQ(platform::CellAttr(2, 4), 0x1E);
  EXPECT_EQ(RowBytes(2, 0, 4), std::string(4, ' '));
}

TEST(ScriptReader, PositionsRestoreReading) {
  testing_support::FreshMachine();
  const std::string script = "@H\r\nT\r\n@I\r\nq\r\n@T\r\nafter\r\n";
  Load(script);
  EXPECT_EQ(NextDirective(), 'H');
  EXPECT_EQ(NextDirective(), 'I');
  const int16_t pos = GetScriptPos();
  ReleaseSection();
  EXPECT_TRUE(AtScriptEnd()) << "a released script reads as ended";
  Load(script);
  SetScriptPos(pos);
  std::string line;
  ReadScriptLine(line);
  EXPECT_EQ(line, "q");
  EXPECT_EQ(NextDirective(), 'T');
}

TEST(ScriptReader, LongestScriptEndsCleanly) {
  // 32767 bytes, the last line without CR LF: the cursor must still stand beyond.
  testing_support::FreshMachine();
  std::string script;
  while (script.size() < 32767 - 40) script += "@T\r\n" + std::string(30, 'x') + "\r\n";
  script += std::string(32767 - script.size(), 'y');
  ASSERT_EQ(script.size(), 32767u);
  Load(script);
  int directives = 0;
  while (NextDirective() != '#') ++directives;
  EXPECT_GT(directives, 900);
  EXPECT_TRUE(AtScriptEnd());
  EXPECT_EQ(NextDirective(), '#');
  EXPECT_LE(GetScriptPos(), 32767);
}

TEST(ScriptReader, ReleaseFreesTheBuffer) {
  testing_support::FreshMachine();
  const size_t before = platform::HeapUsed();
  Load(std::string(1000, 'a'));
  EXPECT_GT(platform::HeapUsed(), before);
  ReleaseSection();
  EXPECT_EQ(platform::HeapUsed(), before);
  EXPECT_EQ(Script().buffer, nullptr);
}

TEST(ScriptReader, DumpWritesEveryByteWithPausesThenReadsALine) {
  testing_support::FreshMachine("Enter");
  const std::string script = "@T\r\nline one\r\nline two";
  Load(script);
  platform::TextAttr(0x07);
  platform::Window(1, 1, 80, 25);
  for (int c = 0; c < 80; ++c) platform::PutCell(5, c, 'Q', 0x4F);
  const uint64_t start = platform::NowMs();
  ShowScriptDump();
  EXPECT_GE(platform::NowMs() - start, 2u * script.size());
  EXPECT_EQ(RowBytes(0, 0, 2), "@T");
  EXPECT_EQ(RowBytes(1, 0, 8), "line one");
  EXPECT_EQ(RowBytes(2, 0, 8), "line two");
  EXPECT_EQ(RowBytes(5, 0, 3), "   ") << "the screen was cleared first";
  EXPECT_EQ(platform::CellAttr(5, 0), 0x07);
  EXPECT_FALSE(platform::BiosKeyWaiting()) << "Enter ended the line read";
}
