// What the terminal's keys mean to the machine: each key that ncursesw decodes
// becomes the BIOS key (scan code, ASCII byte, shift bits) a PC keyboard gives.
#pragma once
#include <cstdint>

namespace platform::terminal {

struct BiosKey {
  uint8_t scan = 0, ascii = 0, shift = 0;
};

enum class KeyMeaning {
  None,        // nothing the PC keyboard has (mouse, resize, unknown)
  Key,         // a key for the BIOS buffer
  ScrollLock,  // the stand-in for Scroll Lock, which terminals do not report
};

// Ctrl+S stands in for the Scroll Lock key.
constexpr char32_t kScrollLockStandIn = 0x13;

// `isKeyCode`: get_wch answered KEY_CODE_YES and `value` is a KEY_ code (with
// `name` from keyname() for the codes ncurses makes up for modified keys);
// otherwise `value` is the character typed.
KeyMeaning DecodeKey(bool isKeyCode, uint32_t value, const char* name, BiosKey& out);

}  // namespace platform::terminal
