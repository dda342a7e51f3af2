#include "platform/frontends/browser/browser_keys.h"

#include "platform/bioskey.h"
#include "platform/cp866.h"

namespace platform::browser {

namespace {

// Keys that carry a character of the layout: the main block's rows, the blank,
// the grey * - + and the extra key left of Z on European keyboards.
bool GivesText(uint8_t scan) {
  return (scan >= 0x02 && scan <= 0x0D) || (scan >= 0x10 && scan <= 0x1B) ||
         (scan >= 0x1E && scan <= 0x29) || (scan >= 0x2B && scan <= 0x35) || scan == 0x37 ||
         scan == 0x39 || scan == 0x4A || scan == 0x4E || scan == 0x56;
}

// The ASCII byte of a key without a character, and for the function keys held
// with Shift, Ctrl or Alt the scan code the BIOS reports for the combination.
void PlainKey(uint8_t& scan, uint8_t& ascii, bool shift, bool ctrl, bool alt) {
  ascii = 0;
  switch (scan) {
    case 0x1C: ascii = ctrl ? 0x0A : 0x0D; return;
    case 0x01: ascii = 0x1B; return;
    case 0x0E: ascii = ctrl ? 0x7F : 0x08; return;
    case 0x0F: ascii = shift ? 0x00 : 0x09; return;
    case 0x39: ascii = 0x20; return;
    default: break;
  }
  if (scan >= 0x3B && scan <= 0x44) {  // F1..F10
    if (alt) scan = static_cast<uint8_t>(scan + 0x2D);
    else if (ctrl) scan = static_cast<uint8_t>(scan + 0x23);
    else if (shift) scan = static_cast<uint8_t>(scan + 0x19);
    return;
  }
  if (scan == 0x85 || scan == 0x86) {  // F11, F12
    if (alt) scan = static_cast<uint8_t>(scan + 6);
    else if (ctrl) scan = static_cast<uint8_t>(scan + 4);
    else if (shift) scan = static_cast<uint8_t>(scan + 2);
    return;
  }
  if (ctrl && !alt) {
    // Ctrl with a letter key gives the letter's control code, whatever the layout.
    static const char kRow1[] = "qwertyuiop", kRow2[] = "asdfghjkl", kRow3[] = "zxcvbnm";
    char letter = 0;
    if (scan >= 0x10 && scan <= 0x19) letter = kRow1[scan - 0x10];
    else if (scan >= 0x1E && scan <= 0x26) letter = kRow2[scan - 0x1E];
    else if (scan >= 0x2C && scan <= 0x32) letter = kRow3[scan - 0x2C];
    if (letter) ascii = static_cast<uint8_t>(letter & 0x1F);
  }
}

}  // namespace

bool TranslateKey(uint8_t scan, char32_t text, unsigned mods, TypedKey& out) {
  const bool shift = mods & (kModShiftLeft | kModShiftRight);
  const bool ctrl = mods & kModCtrl, alt = mods & kModAlt;
  out = TypedKey{};
  out.shift = static_cast<uint8_t>(((mods & kModShiftLeft) ? kShiftLeft : 0) |
                                   ((mods & kModShiftRight) ? kShiftRight : 0));
  const int code = text ? UnicodeToCp866(text) : -1;
  if (scan == 0) {
    // Text from an input method or a key the PC lacked: the character alone.
    if (code <= 0) return false;
    out.ascii = static_cast<uint8_t>(code);
    out.shift = 0;
    return true;
  }
  out.scan = scan;
  // Ctrl and Alt together are AltGr on many layouts: it still types text.
  if (GivesText(scan) && code > 0 && ctrl == alt) {
    out.ascii = static_cast<uint8_t>(code);
    return true;
  }
  PlainKey(out.scan, out.ascii, shift, ctrl, alt);
  return true;
}

}  // namespace platform::browser
