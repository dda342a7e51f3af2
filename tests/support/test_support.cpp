#include "tests/support/test_support.h"

#include <unistd.h>

#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/frontend.h"
#include "platform/glyphs.h"
#include "platform/random.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "shell/lesson_state.h"
#include "shell/results_rows.h"
#include "shell/system_reset.h"

namespace testing_support {

void FreshMachine(const std::string& keyScript) {
  ResetSystem();
  platform::SeedRandom(1);
  // The headless front end reads its script from a file; tests hand it text.
  // Named by process id: ctest runs several test programs at once in this folder.
  std::string path =
      std::string(TUTOR_TEST_BUILD_DIR) + "/keys-" + std::to_string(::getpid()) + ".txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(keyScript.data(), 1, keyScript.size(), f);
    std::fclose(f);
  }
  platform::FrontEndOptions opt;
  opt.keyScript = path;
  std::string error;
  auto fe = platform::MakeHeadlessFrontEnd(opt, error);
  std::remove(path.c_str());
  if (!fe) {
    std::fprintf(stderr, "bad key script: %s\n", error.c_str());
    std::abort();
  }
  platform::SetActiveFrontEnd(std::move(fe));
}

std::string RowText(int row) {
  std::string s;
  for (int c = 0; c < platform::kCols; ++c)
    platform::AppendUtf8(
        s, platform::GlyphFor(platform::CellChar(row, c), platform::CellAttr(row, c)));
  return s;
}

std::string ScreenText() {
  std::string s;
  for (int r = 0; r < platform::kRows; ++r) s += RowText(r) + "\n";
  return s;
}

std::string RowBytes(int row, int col, int count) {
  std::string s;
  for (int c = col; c < col + count && c < platform::kCols; ++c)
    s += static_cast<char>(platform::CellChar(row, c));
  return s;
}

int RunUntilHalt(void (*body)()) {
  return RunUntilHaltF(body);
}

std::string& LastHaltText() {
  static std::string text;
  return text;
}

std::string SideBySide(const uint8_t* expected, const uint8_t* actual) {
  std::string s = "expected" + std::string(74, ' ') + "| actual\n";
  for (int r = 0; r < platform::kRows; ++r) {
    std::string e, a;
    bool diff = false;
    for (int c = 0; c < platform::kCols; ++c) {
      int i = (r * 80 + c) * 2;
      platform::AppendUtf8(e, platform::kCp866ToUnicode[expected[i]] < 32
                                  ? U'.'
                                  : platform::kCp866ToUnicode[expected[i]]);
      platform::AppendUtf8(a, platform::kCp866ToUnicode[actual[i]] < 32
                                  ? U'.'
                                  : platform::kCp866ToUnicode[actual[i]]);
      if (expected[i] != actual[i] || expected[i + 1] != actual[i + 1]) diff = true;
    }
    s += (diff ? "* " : "  ") + e + " | " + a + "\n";
  }
  return s;
}

}  // namespace testing_support
