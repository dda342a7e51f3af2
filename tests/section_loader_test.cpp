// The section loader: the reading window, sections found by offset in the file
// beside the program, the progress bar, and what it does with odd data.
#include "lessondata/section_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lessondata/lzhuf.h"
#include "lessondata/script_reader.h"
#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosfile.h"
#include "platform/dosmem.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"
#include "tests/support/test_support.h"
#include "tools/sections.h"

using namespace platform::literals;
using Bytes = std::vector<uint8_t>;
using testing_support::RowBytes;

namespace {

// ctest runs the tests of this file side by side: each gets its own folder.
std::string kDir;

void WriteFile(const std::string& name, const Bytes& bytes) {
  std::ofstream(kDir + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

Bytes LessonText(size_t size) {
  std::string s;
  for (int i = 0; s.size() < size; ++i)
    s += std::string("@T\r\nСтрока номер "_866) + std::to_string(i) + "\r\n";
  s.resize(size);
  return Bytes(s.begin(), s.end());
}

Bytes Section(const Bytes& data) {
  return lessonc::MakeSection(data.data(), data.size());
}

Bytes Loaded() {
  const ScriptState& s = Script();
  return s.buffer ? Bytes(s.buffer, s.buffer + s.length) : Bytes{};
}

Bytes ScreenCopy() {
  return Bytes(platform::TextMemory(), platform::TextMemory() + platform::kTextBytes);
}

class SectionLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::FreshMachine("Enter");
    kDir = std::string(TUTOR_TEST_BUILD_DIR) + "/loader-data-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(kDir);
    std::filesystem::create_directories(kDir);
    platform::SetProgramPath(kDir + "tutor");
    FillScreen();
  }
  void TearDown() override { ReleaseSection(); }
};

}  // namespace

TEST_F(SectionLoader, DrawsTheReadingWindow) {
  DrawReadingWindow();
  EXPECT_EQ(RowBytes(9, 29, 21), std::string(" Идет чтение с диска "_866));
  EXPECT_EQ(RowBytes(10, 19, 41), "\x0A\x0B\x0B" + std::string(37, '\x11') + "\x0C");
  EXPECT_EQ(RowBytes(12, 21, 37), std::string(37, '\xB0'));
  EXPECT_EQ(static_cast<int>(platform::CellChar(9, 58)), 220);
  for (int c = 21; c <= 57; ++c) EXPECT_EQ(platform::CellAttr(9, c), 0x67) << c;
  for (int c = 20; c <= 58; ++c) EXPECT_EQ(platform::CellAttr(12, c), 0x20) << c;
  EXPECT_EQ(platform::CellAttr(9, 20), 0x20);
  EXPECT_EQ(platform::CellChar(8, 19), 1) << "frame style 4";
  EXPECT_EQ(platform::CellChar(13, 59), 4);
}

TEST_F(SectionLoader, SectionsAreFoundByOffsetAndTheScreenComesBack) {
  // A text, a section longer than several read blocks, one of exactly 4096
  // bytes, and a last one whose stream ends with the file.
  const Bytes parts[] = {LessonText(3000), RandomBytes(20000, 1), LessonText(4096),
                         LessonText(777)};
  Bytes file;
  std::vector<int32_t> offsets;
  for (const Bytes& p : parts) {
    offsets.push_back(static_cast<int32_t>(file.size()));
    const Bytes s = Section(p);
    file.insert(file.end(), s.begin(), s.end());
  }
  WriteFile("700.cod", file);
  const Bytes before = ScreenCopy();
  const int16_t depth = Screen().depth;
  for (size_t i = 0; i < std::size(parts); ++i) {
    ASSERT_TRUE(LoadSection("700.cod", offsets[i]));
    EXPECT_EQ(Loaded(), parts[i]) << "section " << i;
    EXPECT_EQ(Script().cursor, 1);
    EXPECT_EQ(ScreenCopy(), before)
        << testing_support::SideBySide(before.data(), platform::TextMemory());
    EXPECT_EQ(Screen().depth, depth);
    ReleaseSection();
  }
}

TEST_F(SectionLoader, ProgressBarEndsWhereTheLastSymbolStarted) {
  struct Case {
    const char* what;
    Bytes data;
  };
  Bytes oneMatch = {'x'};
  oneMatch.insert(oneMatch.end(), 60, 'x');  // 'x', then one match from count 1
  const Case cases[] = {
      {"long text", LessonText(9000)},
      {"a match as the last symbol", oneMatch},
      {"one byte", {'A'}},
  };
  for (const Case& c : cases) {
    const Bytes section = Section(c.data);
    WriteFile("500.cod", section);
    // Where the last symbol began, from the decoder itself.
    const Bytes stream(section.begin() + 4, section.end());
    struct Seen {
      const Bytes* s;
      size_t at;
      uint32_t last;
    } seen{&stream, 0, 0};
    Bytes scratch(c.data.size());
    lzhuf::Decode(
        lzhuf::ByteSource{[](void* p) -> int {
                            auto* v = static_cast<Seen*>(p);
                            return v->at < v->s->size() ? (*v->s)[v->at++] : -1;
                          },
                          &seen},
        scratch.data(), static_cast<uint32_t>(scratch.size()),
        lzhuf::SymbolHook{[](void* p, uint32_t n) { static_cast<Seen*>(p)->last = n; }, &seen});
    const int n = static_cast<int>(seen.last * 37 / c.data.size());

    DrawReadingWindow();
    ASSERT_TRUE(OpenSection(kDir + "500.cod", 0));
    DecodeSection();
    CloseSection();
    const std::string expected = std::string(n + 1, '\xDB') + std::string(36 - n, '\xB0');
    EXPECT_EQ(RowBytes(12, 21, 37), expected) << c.what;
    EXPECT_EQ(Loaded(), c.data) << c.what;
    ReleaseSection();
  }
}

TEST_F(SectionLoader, KeysTypedDuringLoadingAreLost) {
  WriteFile("600.ovl", Section(LessonText(500)));
  for (int i = 0; i < 5; ++i) platform::BiosStoreKey('a', 0x1E);
  ASSERT_TRUE(LoadSection("600.ovl", 0));
  EXPECT_FALSE(platform::BiosKeyWaiting());
}

TEST_F(SectionLoader, MissingFileIsReportedWithTheReadingWindowStillShown) {
  const Bytes before = ScreenCopy();
  EXPECT_FALSE(LoadSection("900.ovl", 0));
  EXPECT_EQ(RowBytes(9, 29, 21), std::string(" Идет чтение с диска "_866));
  // The screen under the window was saved and is never put back.
  EXPECT_EQ(Screen().depth, 1);
  EXPECT_EQ(Bytes(Screen().slots[0], Screen().slots[0] + before.size()), before);
}

TEST_F(SectionLoader, OddOffsetsAndLengths) {
  const Bytes text = LessonText(2000);
  Bytes file = Section(text);
  const int32_t size = static_cast<int32_t>(file.size());
  Bytes huge = LessonText(40000);
  const Bytes hugeSection = Section(huge);
  file.insert(file.end(), hugeSection.begin(), hugeSection.end());
  file.push_back(0x05);  // a length field cut off by the end of the file: 5, 0, 0, 0
  WriteFile("800.cod", file);
  const int32_t total = static_cast<int32_t>(file.size());
  struct Case {
    const char* what;
    int32_t offset;
    size_t length;
  };
  const Case cases[] = {
      {"offset at the end of the file", total, 0},
      {"offset beyond the end", total + 1000, 0},
      {"negative offset", -4, 0},
      {"length above 32767 is cut", size, 32767},
      {"length field running off the end", total - 1, 5},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadSection("800.cod", c.offset)) << c.what;
    EXPECT_EQ(Script().length, static_cast<int32_t>(c.length)) << c.what;
    EXPECT_EQ(Script().buffer == nullptr, c.length == 0) << c.what;
    if (c.length == 32767) {
      EXPECT_EQ(Loaded(), Bytes(huge.begin(), huge.begin() + 32767));
    }
    if (c.length == 0) {
      EXPECT_EQ(NextDirective(), '#') << c.what;
    }
    ReleaseSection();
  }
}

TEST_F(SectionLoader, CorruptStreamFillsExactlyItsLength) {
  Bytes file = {0xE8, 0x03, 0, 0};  // 1000 bytes of garbage follow
  const Bytes junk = RandomBytes(50, 3);
  file.insert(file.end(), junk.begin(), junk.end());
  WriteFile("500.cod", file);
  const size_t before = platform::HeapUsed();
  ASSERT_TRUE(LoadSection("500.cod", 0));
  EXPECT_EQ(Script().length, 1000);
  EXPECT_GE(platform::HeapUsed() - before, 1000u);
  ReleaseSection();
  EXPECT_EQ(platform::HeapUsed(), before);
}

TEST_F(SectionLoader, NoMemoryForTheBufferEndsTheProgram) {
  WriteFile("500.cod", Section(LessonText(20000)));
  platform::SetHeapSize(1000);
  EXPECT_EQ(testing_support::RunUntilHalt([] { LoadSection("500.cod", 0); }), 1);
  EXPECT_EQ(RowBytes(0, 0, 15), "No free memory!");
}

TEST_F(SectionLoader, ScrollLockShowsTheScriptFirst) {
  const Bytes text = LessonText(300);
  WriteFile("500.ovl", Section(text));
  platform::Keyboard().shiftFlags |= platform::kScrollLock;
  const Bytes before = ScreenCopy();
  const uint64_t start = platform::NowMs();
  ASSERT_TRUE(LoadSection("500.ovl", 0));
  EXPECT_GE(platform::NowMs() - start, 2u * text.size()) << "2 ms for every byte shown";
  EXPECT_EQ(ScreenCopy(), before) << "the dump is gone once Enter was typed";
  EXPECT_EQ(Loaded(), text);
  EXPECT_EQ(Script().cursor, 1);
}
