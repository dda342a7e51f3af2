// The terminal's keys, as ncursesw decodes them, become the BIOS keys of a PC.
#include <curses.h>
#include <gtest/gtest.h>

#include "platform/bioskey.h"
#include "platform/frontends/terminal/keys.h"

using namespace platform;
using namespace platform::terminal;

TEST(TerminalKeys, DecodedKeysGiveScanCodeAsciiAndShift) {
  struct Case {
    bool code;
    uint32_t value;
    const char* name;
    uint8_t scan, ascii, shift;
  } cases[] = {
      {true, static_cast<uint32_t>(KEY_F(1)), nullptr, 0x3B, 0, 0},
      {true, static_cast<uint32_t>(KEY_F(10)), nullptr, 0x44, 0, 0},
      {true, static_cast<uint32_t>(KEY_F(11)), nullptr, 0x85, 0, 0},
      {true, static_cast<uint32_t>(KEY_F(12)), nullptr, 0x86, 0, 0},
      {true, static_cast<uint32_t>(KEY_F(13)), nullptr, 0x54, 0, kShiftLeft},  // Shift+F1
      {true, static_cast<uint32_t>(KEY_F(24)), nullptr, 0x88, 0, kShiftLeft},  // Shift+F12
      {true, static_cast<uint32_t>(KEY_F(25)), nullptr, 0x5E, 0, 0},           // Ctrl+F1
      {true, static_cast<uint32_t>(KEY_F(49)), nullptr, 0x68, 0, 0},           // Alt+F1
      {true, KEY_UP, nullptr, 0x48, 0, 0},
      {true, KEY_DOWN, nullptr, 0x50, 0, 0},
      {true, KEY_LEFT, nullptr, 0x4B, 0, 0},
      {true, KEY_RIGHT, nullptr, 0x4D, 0, 0},
      {true, KEY_HOME, nullptr, 0x47, 0, 0},
      {true, KEY_END, nullptr, 0x4F, 0, 0},
      {true, KEY_PPAGE, nullptr, 0x49, 0, 0},
      {true, KEY_NPAGE, nullptr, 0x51, 0, 0},
      {true, KEY_IC, nullptr, 0x52, 0, 0},
      {true, KEY_DC, nullptr, 0x53, 0, 0},
      {true, KEY_BACKSPACE, nullptr, 0x0E, 0x08, 0},
      {true, KEY_ENTER, nullptr, 0x1C, 0x0D, 0},
      {true, KEY_BTAB, nullptr, 0x0F, 0x00, kShiftLeft},
      {true, KEY_SRIGHT, nullptr, 0x4D, 0, kShiftLeft},
      {true, 600, "kLFT5", 0x73, 0, 0},  // Ctrl+Left
      {true, 601, "kRIT2", 0x4D, 0, kShiftLeft},
      {true, 602, "kHOM5", 0x77, 0, 0},
      {true, 603, "kUP5", 0x48, 0, 0},
      {false, 0x0D, nullptr, 0x1C, 0x0D, 0},
      {false, 0x1B, nullptr, 0x01, 0x1B, 0},
      {false, 0x7F, nullptr, 0x0E, 0x08, 0},
      {false, 0x08, nullptr, 0x0E, 0x08, 0},
      {false, 0x09, nullptr, 0x0F, 0x09, 0},
      {false, U' ', nullptr, 0x39, 0x20, 0},
      {false, U'a', nullptr, 0x1E, 'a', 0},
      {false, U'A', nullptr, 0x1E, 'A', kShiftLeft},
      {false, U'!', nullptr, 0x02, '!', kShiftLeft},
      {false, U'.', nullptr, 0x34, '.', 0},
      {false, U'й', nullptr, 0x10, 0xA9, 0},
      {false, U'Й', nullptr, 0x10, 0x89, kShiftLeft},
      {false, U'ф', nullptr, 0x1E, 0xE4, 0},
      {false, U'ё', nullptr, 0x29, 0xF1, 0},
      {false, U'Ё', nullptr, 0x29, 0xF0, kShiftLeft},
      {false, U'ю', nullptr, 0x34, 0xEE, 0},
      {false, U'№', nullptr, 0x04, 0xFC, kShiftLeft},
      {false, 0x01, nullptr, 0x1E, 0x01, 0},  // Ctrl+A
      {false, 0x11, nullptr, 0x10, 0x11, 0},  // Ctrl+Q
  };
  for (const Case& c : cases) {
    BiosKey k;
    ASSERT_EQ(DecodeKey(c.code, c.value, c.name, k), KeyMeaning::Key)
        << (c.code ? "code " : "char ") << c.value;
    EXPECT_EQ(k.scan, c.scan) << c.value;
    EXPECT_EQ(k.ascii, c.ascii) << c.value;
    EXPECT_EQ(k.shift, c.shift) << c.value;
  }
}

TEST(TerminalKeys, ScrollLockStandInAndKeysAPcDoesNotHave) {
  BiosKey k;
  EXPECT_EQ(DecodeKey(false, kScrollLockStandIn, nullptr, k), KeyMeaning::ScrollLock);
  EXPECT_EQ(DecodeKey(true, KEY_MOUSE, nullptr, k), KeyMeaning::None);
  EXPECT_EQ(DecodeKey(true, KEY_RESIZE, nullptr, k), KeyMeaning::None);
  EXPECT_EQ(DecodeKey(false, U'中', nullptr, k), KeyMeaning::None);
  EXPECT_EQ(DecodeKey(false, U'€', nullptr, k), KeyMeaning::None);
  EXPECT_EQ(DecodeKey(true, 700, "kFOO5", k), KeyMeaning::None);
}
