#include "platform/frontends/pc_keys.h"

namespace platform {

bool KeyGivesText(uint8_t scan) {
  return (scan >= 0x02 && scan <= 0x0D) || (scan >= 0x10 && scan <= 0x1B) ||
         (scan >= 0x1E && scan <= 0x29) || (scan >= 0x2B && scan <= 0x35) || scan == 0x37 ||
         scan == 0x39 || scan == 0x4A || scan == 0x4E || scan == 0x56;
}

void KeyWithoutText(uint8_t& scan, uint8_t& ascii, bool shift, bool ctrl, bool alt) {
  ascii = 0;
  switch (scan) {
    case 0x1C:
      ascii = ctrl ? 0x0A : 0x0D;
      return;
    case 0x01:
      ascii = 0x1B;
      return;
    case 0x0E:
      ascii = ctrl ? 0x7F : 0x08;
      return;
    case 0x0F:
      ascii = shift ? 0x00 : 0x09;
      return;
    case 0x39:
      ascii = 0x20;
      return;  // the blank, with Ctrl too
    default:
      break;
  }
  if (scan >= 0x3B && scan <= 0x44) {  // F1..F10
    if (alt)
      scan = static_cast<uint8_t>(scan + 0x2D);
    else if (ctrl)
      scan = static_cast<uint8_t>(scan + 0x23);
    else if (shift)
      scan = static_cast<uint8_t>(scan + 0x19);
    return;
  }
  if (scan == 0x85 || scan == 0x86) {  // F11, F12
    if (alt)
      scan = static_cast<uint8_t>(scan + 6);
    else if (ctrl)
      scan = static_cast<uint8_t>(scan + 4);
    else if (shift)
      scan = static_cast<uint8_t>(scan + 2);
    return;
  }
  if (ctrl && !alt) {
    // Ctrl with a letter key gives the letter's control code, whatever the layout.
    static const char kRow1[] = "qwertyuiop", kRow2[] = "asdfghjkl", kRow3[] = "zxcvbnm";
    char letter = 0;
    if (scan >= 0x10 && scan <= 0x19)
      letter = kRow1[scan - 0x10];
    else if (scan >= 0x1E && scan <= 0x26)
      letter = kRow2[scan - 0x1E];
    else if (scan >= 0x2C && scan <= 0x32)
      letter = kRow3[scan - 0x2C];
    if (letter) ascii = static_cast<uint8_t>(letter & 0x1F);
  }
}

}  // namespace platform
