// The notice every exercise shows instead of a body it cannot lay out, checked on
// a screen kept at a key wait, and the keys a test types at it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace refusal_notice {

// Keys the notice must pass over (Esc among them: a refused task cannot be given
// up), then the Enter that ends it; one key wait each.
inline const std::string kKeys = "Down\nEsc\nEnter\n";
constexpr int kWaits = 3;

// The box from (8, 19) to (14, 60) with its text (centred) and its prompt.
enum class Kind { DoesNotFit, Empty };

inline ::testing::AssertionResult ShowsNotice(const std::vector<uint8_t>& cells,
                                              Kind kind = Kind::DoesNotFit) {
  using namespace platform::literals;
  auto ch = [&](int r, int c) { return cells.at(static_cast<size_t>((r * 80 + c) * 2)); };
  auto at = [&](int r, int c) { return cells.at(static_cast<size_t>((r * 80 + c) * 2 + 1)); };
  auto text = [&](int r, int c, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(ch(r, c + static_cast<int>(i)));
    return s;
  };
  const std::string message(kind == Kind::Empty ? "Это задание пустое"_866
                                                : "Это задание не помещается на экране"_866);
  const int col = 20 + (40 - static_cast<int>(message.size())) / 2;
  const std::string prompt(" Нажмите <Enter> "_866);
  if (ch(8, 19) != 1 || ch(8, 60) != 2 || ch(14, 19) != 3 || ch(14, 60) != 4)
    return ::testing::AssertionFailure() << "no notice frame from (8, 19) to (14, 60)";
  if (text(10, col, message.size()) != message)
    return ::testing::AssertionFailure() << "no notice text on row 10";
  if (text(12, 31, prompt.size()) != prompt)
    return ::testing::AssertionFailure() << "no prompt on row 12";
  for (size_t i = 0; i < message.size(); ++i)
    if (at(10, col + static_cast<int>(i)) != 0x20)
      return ::testing::AssertionFailure() << "notice text not in 20h";
  for (size_t i = 0; i < prompt.size(); ++i)
    if (at(12, 31 + static_cast<int>(i)) != 0x43)
      return ::testing::AssertionFailure() << "prompt not in 43h";
  return ::testing::AssertionSuccess();
}

}  // namespace refusal_notice
