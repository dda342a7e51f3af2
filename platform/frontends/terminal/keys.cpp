#include "platform/frontends/terminal/keys.h"

#include <curses.h>

#include <cstring>

#include "platform/bioskey.h"
#include "platform/frontends/key_script.h"

namespace platform::terminal {

namespace {
constexpr uint8_t kShift = kShiftLeft;

// The grey keys and their Ctrl forms as BIOS service 00h gives them (0: the
// plain code serves).
struct GreyKey {
  const char* name;  // terminfo's name stem of the key with modifiers
  uint8_t scan, ctrlScan;
};
constexpr GreyKey kGrey[] = {
    {"kUP", 0x48, 0},     {"kDN", 0x50, 0},     {"kLFT", 0x4B, 0x73}, {"kRIT", 0x4D, 0x74},
    {"kHOM", 0x47, 0x77}, {"kEND", 0x4F, 0x75}, {"kPRV", 0x49, 0x84}, {"kNXT", 0x51, 0x76},
    {"kIC", 0x52, 0},     {"kDC", 0x53, 0},
};

// F1-F10 are 3Bh-44h, F11 and F12 85h and 86h; with Shift, Ctrl and Alt they
// move to the rows below.
uint8_t FunctionScan(int n, int row) {
  static constexpr uint8_t kBase[4] = {0x3B, 0x54, 0x5E, 0x68};  // plain, Shift, Ctrl, Alt
  static constexpr uint8_t kHigh[4] = {0x85, 0x87, 0x89, 0x8B};
  return n <= 10 ? static_cast<uint8_t>(kBase[row] + n - 1)
                 : static_cast<uint8_t>(kHigh[row] + n - 11);
}

KeyMeaning Grey(uint8_t scan, uint8_t shift, BiosKey& out) {
  out = {scan, 0, shift};
  return KeyMeaning::Key;
}

KeyMeaning DecodeKeyCode(uint32_t value, const char* name, BiosKey& out) {
  if (value >= static_cast<uint32_t>(KEY_F(1)) && value <= static_cast<uint32_t>(KEY_F(60))) {
    // xterm-like terminals number Shift+F1 as F13, Ctrl+F1 F25, Ctrl+Shift F37, Alt F49.
    const int f = static_cast<int>(value - KEY_F0) - 1;
    const int n = f % 12 + 1, group = f / 12;
    static constexpr int kRow[5] = {0, 1, 2, 2, 3};
    static constexpr uint8_t kShiftOf[5] = {0, kShift, 0, kShift, 0};
    out = {FunctionScan(n, kRow[group]), 0, kShiftOf[group]};
    return KeyMeaning::Key;
  }
  switch (value) {
    case KEY_UP:
      return Grey(0x48, 0, out);
    case KEY_DOWN:
      return Grey(0x50, 0, out);
    case KEY_LEFT:
      return Grey(0x4B, 0, out);
    case KEY_RIGHT:
      return Grey(0x4D, 0, out);
    case KEY_HOME:
    case KEY_A1:
      return Grey(0x47, 0, out);
    case KEY_END:
    case KEY_C1:
      return Grey(0x4F, 0, out);
    case KEY_PPAGE:
    case KEY_A3:
      return Grey(0x49, 0, out);
    case KEY_NPAGE:
    case KEY_C3:
      return Grey(0x51, 0, out);
    case KEY_IC:
      return Grey(0x52, 0, out);
    case KEY_DC:
      return Grey(0x53, 0, out);
    case KEY_B2:
      return Grey(0x4C, 0, out);
    case KEY_SR:
      return Grey(0x48, kShift, out);  // Shift+Up in xterm's terminfo
    case KEY_SF:
      return Grey(0x50, kShift, out);
    case KEY_SLEFT:
      return Grey(0x4B, kShift, out);
    case KEY_SRIGHT:
      return Grey(0x4D, kShift, out);
    case KEY_SHOME:
      return Grey(0x47, kShift, out);
    case KEY_SEND:
      return Grey(0x4F, kShift, out);
    case KEY_SPREVIOUS:
      return Grey(0x49, kShift, out);
    case KEY_SNEXT:
      return Grey(0x51, kShift, out);
    case KEY_SIC:
      return Grey(0x52, kShift, out);
    case KEY_SDC:
      return Grey(0x53, kShift, out);
    case KEY_BACKSPACE:
      out = {0x0E, 0x08, 0};
      return KeyMeaning::Key;
    case KEY_ENTER:
      out = {0x1C, 0x0D, 0};
      return KeyMeaning::Key;
    case KEY_BTAB:
      out = {0x0F, 0x00, kShift};
      return KeyMeaning::Key;
    default:
      break;
  }
  // Modified grey keys: terminfo names them with the xterm modifier digit,
  // 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Ctrl+Shift, 7 Ctrl+Alt, 8 all.
  if (name) {
    for (const auto& g : kGrey) {
      const size_t len = std::strlen(g.name);
      if (std::strncmp(name, g.name, len) != 0 || name[len] < '2' || name[len] > '8' ||
          name[len + 1] != '\0')
        continue;
      const int mod = name[len] - '1';  // bit 0 Shift, bit 1 Alt, bit 2 Ctrl
      const uint8_t shift = (mod & 1) ? kShift : 0;
      const uint8_t scan = (mod & 4) && g.ctrlScan ? g.ctrlScan : g.scan;
      return Grey(scan, shift, out);
    }
  }
  return KeyMeaning::None;
}
}  // namespace

KeyMeaning DecodeKey(bool isKeyCode, uint32_t value, const char* name, BiosKey& out) {
  if (isKeyCode) return DecodeKeyCode(value, name, out);
  switch (value) {
    case 0x0D:
      out = {0x1C, 0x0D, 0};
      return KeyMeaning::Key;  // Enter
    case 0x0A:
      out = {0x1C, 0x0A, 0};
      return KeyMeaning::Key;  // Ctrl+Enter
    case 0x1B:
      out = {0x01, 0x1B, 0};
      return KeyMeaning::Key;  // Esc
    case 0x08:
    case 0x7F:
      out = {0x0E, 0x08, 0};
      return KeyMeaning::Key;  // Backspace
    case 0x09:
      out = {0x0F, 0x09, 0};
      return KeyMeaning::Key;  // Tab
    case 0x00:
      out = {0x03, 0x00, 0};
      return KeyMeaning::Key;  // Ctrl+2 (Ctrl+Space)
    case 0x1C:
      out = {0x2B, 0x1C, 0};
      return KeyMeaning::Key;  // Ctrl+Backslash
    case 0x1D:
      out = {0x1B, 0x1D, 0};
      return KeyMeaning::Key;  // Ctrl+]
    case 0x1E:
      out = {0x07, 0x1E, 0};
      return KeyMeaning::Key;  // Ctrl+6
    case 0x1F:
      out = {0x0C, 0x1F, 0};
      return KeyMeaning::Key;  // Ctrl+-
    case 0x2116:
      out = {0x04, 0xFC, kShift};
      return KeyMeaning::Key;  // № on Shift+3 (Russian)
    default:
      break;
  }
  if (value == kScrollLockStandIn) return KeyMeaning::ScrollLock;
  if (value >= 0x01 && value <= 0x1A) {  // Ctrl+letter: the letter's key, the control byte
    ScriptKey k;
    KeyForCharacter(U'a' + value - 1, k);
    out = {k.scan, static_cast<uint8_t>(value), 0};
    return KeyMeaning::Key;
  }
  ScriptKey k;
  if (!KeyForCharacter(static_cast<char32_t>(value), k)) return KeyMeaning::None;
  out = {k.scan, k.ascii, k.shift};
  return KeyMeaning::Key;
}

}  // namespace platform::terminal
