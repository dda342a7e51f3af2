// The browser page's keys as BIOS keys: a physical key's scan code with the
// character the pupil's layout gives it. The front end itself is built only for
// the browser; its key translation has no browser in it and is tested here.
#include "platform/frontends/browser/browser_keys.cpp"

#include <gtest/gtest.h>

#include "platform/bioskey.h"

using platform::browser::TranslateKey;
using platform::browser::TypedKey;
namespace b = platform::browser;

namespace {

struct Case {
  const char* what;
  uint8_t scan;
  char32_t text;
  unsigned mods;
  uint8_t wantScan, wantAscii, wantShift;
};

class Translate : public ::testing::TestWithParam<Case> {};

TEST_P(Translate, GivesTheBiosKey) {
  const Case& c = GetParam();
  TypedKey k;
  ASSERT_TRUE(TranslateKey(c.scan, c.text, c.mods, k)) << c.what;
  EXPECT_EQ(k.scan, c.wantScan) << c.what;
  EXPECT_EQ(k.ascii, c.wantAscii) << c.what;
  EXPECT_EQ(k.shift, c.wantShift) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Translate,
    ::testing::Values(
        // The layout's character on the physical key, in CP866.
        Case{"Latin q", 0x10, U'q', 0, 0x10, 'q', 0},
        Case{"Cyrillic й on the Q key", 0x10, U'й', 0, 0x10, 0xA9, 0},
        Case{"capital П with left Shift", 0x22, U'П', b::kModShiftLeft, 0x22, 0x8F,
             platform::kShiftLeft},
        Case{"ё left of 1", 0x29, U'ё', 0, 0x29, 0xF1, 0},
        Case{"comma of the Russian layout on the slash key", 0x35, U',', b::kModShiftRight, 0x35,
             ',', platform::kShiftRight},
        Case{"AltGr text (Ctrl and Alt together)", 0x12, U'e', b::kModCtrl | b::kModAlt, 0x12, 'e',
             0},
        // Keys without a character.
        Case{"Enter", 0x1C, 0, 0, 0x1C, 0x0D, 0},
        Case{"Ctrl+Enter", 0x1C, 0, b::kModCtrl, 0x1C, 0x0A, 0},
        Case{"Esc", 0x01, 0, 0, 0x01, 0x1B, 0}, Case{"Backspace", 0x0E, 0, 0, 0x0E, 0x08, 0},
        Case{"Tab", 0x0F, 0, 0, 0x0F, 0x09, 0},
        Case{"Shift+Tab", 0x0F, 0, b::kModShiftLeft, 0x0F, 0x00, platform::kShiftLeft},
        Case{"Up", 0x48, 0, 0, 0x48, 0x00, 0}, Case{"F1", 0x3B, 0, 0, 0x3B, 0x00, 0},
        Case{"Shift+F1", 0x3B, 0, b::kModShiftLeft, 0x54, 0x00, platform::kShiftLeft},
        Case{"Ctrl+F10", 0x44, 0, b::kModCtrl, 0x67, 0x00, 0},
        Case{"Alt+F2", 0x3C, 0, b::kModAlt, 0x69, 0x00, 0},
        Case{"Shift+F12", 0x86, 0, b::kModShiftLeft, 0x88, 0x00, platform::kShiftLeft},
        // Ctrl with a letter key: its control code by the key, whatever the layout types.
        Case{"Ctrl+C on a Russian layout (с)", 0x2E, U'с', b::kModCtrl, 0x2E, 0x03, 0},
        Case{"a dead key: the key alone", 0x1A, 0, 0, 0x1A, 0x00, 0},
        Case{"a character CP866 lacks: the key alone", 0x12, U'€', 0, 0x12, 0x00, 0},
        // Text that came without a PC key (an input method).
        Case{"text without a key", 0, U'ж', 0, 0x00, 0xA6, 0}));

TEST(TranslateKey, NothingForAKeyThePcLackedWithoutText) {
  TypedKey k;
  EXPECT_FALSE(TranslateKey(0, 0, 0, k));
  EXPECT_FALSE(TranslateKey(0, U'€', 0, k));  // text CP866 cannot show
}

}  // namespace
