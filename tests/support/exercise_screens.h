// Helpers for the tests of the choosing exercises: a lesson script put into the
// lesson buffer, an expected screen built cell by cell, and the comparison of
// such a screen with the one the exercise left at a key wait.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lessondata/script_reader.h"
#include "platform/dosmem.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"
#include "tests/support/sound_recorder.h"
#include "tests/support/test_support.h"

namespace exercise_screens {

// The lines joined with CR LF, as a lesson file holds them.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) s += "\r\n";
    s += lines[i];
  }
  return s;
}

// Puts a script into the lesson buffer the way the section loader leaves it.
inline void LoadScript(const std::string& text) {
  ScriptState& s = Script();
  s.length = static_cast<int32_t>(text.size());
  s.buffer = static_cast<uint8_t*>(platform::HeapAlloc(text.empty() ? 1 : text.size()));
  if (!text.empty()) std::memcpy(s.buffer, text.data(), text.size());
  s.cursor = 1;
}

// The rest of the script from the cursor, as text.
inline std::string RestOfScript() {
  const ScriptState& s = Script();
  if (s.cursor > s.length) return {};
  return std::string(reinterpret_cast<const char*>(s.buffer) + s.cursor - 1,
                     static_cast<size_t>(s.length - s.cursor + 1));
}

using Cells = std::vector<uint8_t>;

inline Cells ScreenNow() {
  return {platform::TextMemory(), platform::TextMemory() + platform::kTextBytes};
}

// An expected screen, drawn on a copy of a starting screen. Boxes come from the
// toolkit (tested on its own); everything else is put cell by cell.
class Expected {
 public:
  explicit Expected(Cells start) : cells_(std::move(start)) {}
  void Box(int l, int t, int r, int b) {
    Cells saved = ScreenNow();
    std::memcpy(platform::TextMemory(), cells_.data(), cells_.size());
    DrawBox(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
            static_cast<int16_t>(b), 4);
    cells_ = ScreenNow();
    std::memcpy(platform::TextMemory(), saved.data(), saved.size());
  }
  void Hint(int row, const std::string& text) {
    Cells saved = ScreenNow();
    std::memcpy(platform::TextMemory(), cells_.data(), cells_.size());
    ShowHintLine(static_cast<int16_t>(row), text);
    cells_ = ScreenNow();
    std::memcpy(platform::TextMemory(), saved.data(), saved.size());
  }
  void Attr(int row, int from, int to, uint8_t a) {
    for (int c = from; c <= to; ++c) cells_[(row * 80 + c) * 2 + 1] = a;
  }
  void Char(int row, int col, uint8_t ch) { cells_[(row * 80 + col) * 2] = ch; }
  void Chars(int row, int from, int to, uint8_t ch) {
    for (int c = from; c <= to; ++c) Char(row, c, ch);
  }
  void Text(int row, int col, const std::string& text, uint8_t a) {
    for (size_t i = 0; i < text.size(); ++i) {
      Char(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]));
      Attr(row, col + static_cast<int>(i), col + static_cast<int>(i), a);
    }
  }
  const Cells& cells() const { return cells_; }

 private:
  Cells cells_;
};

// The first differing cell, or an empty text when the screens are equal.
inline std::string FirstDifference(const Cells& expected, const Cells& actual) {
  for (size_t i = 0; i < expected.size(); i += 2)
    if (expected[i] != actual[i] || expected[i + 1] != actual[i + 1]) {
      const int cell = static_cast<int>(i / 2);
      char buf[160];
      std::snprintf(buf, sizeof buf, "row %d col %d: expected %02X/%02X, got %02X/%02X", cell / 80,
                    cell % 80, expected[i], expected[i + 1], actual[i], actual[i + 1]);
      return buf;
    }
  return {};
}

#define EXPECT_SCREEN(expected, actual)                                     \
  do {                                                                      \
    const auto& e_ = (expected);                                            \
    const auto& a_ = (actual);                                              \
    const std::string d_ = exercise_screens::FirstDifference(e_, a_);       \
    EXPECT_EQ(d_, "") << testing_support::SideBySide(e_.data(), a_.data()); \
  } while (0)

}  // namespace exercise_screens
