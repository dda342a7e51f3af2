// Helpers shared by the tests: a fresh machine, typed keys, screen comparison.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontends/key_script.h"

namespace testing_support {

// Resets the virtual PC and every subsystem's state, and installs a headless front
// end that types the given key script (same syntax as the --headless KEYFILE).
void FreshMachine(const std::string& keyScript = "");

// The screen as text (UTF-8, 25 rows) and one row of it.
std::string ScreenText();
std::string RowText(int row);
// Characters (CP866 bytes) of row `row` from `col`, `count` cells.
std::string RowBytes(int row, int col, int count);
// Runs `body`; returns the exit status if it halted, -1 if it returned.
int RunUntilHalt(void (*body)());
template <typename F>
int RunUntilHaltF(F&& f);
// What the last halt of RunUntilHalt / RunUntilHaltF gives to standard error.
std::string& LastHaltText();

// Two screens side by side, for a failing comparison.
std::string SideBySide(const uint8_t* expected, const uint8_t* actual);

}  // namespace testing_support

#include "platform/program.h"
template <typename F>
int testing_support::RunUntilHaltF(F&& f) {
  try {
    f();
  } catch (const platform::HaltRequest& h) {
    LastHaltText() = h.stderrText;
    return h.code;
  }
  LastHaltText().clear();
  return -1;
}
