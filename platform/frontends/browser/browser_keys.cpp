#include "platform/frontends/browser/browser_keys.h"

#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/frontends/pc_keys.h"

namespace platform::browser {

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
  if (KeyGivesText(scan) && code > 0 && ctrl == alt) {
    out.ascii = static_cast<uint8_t>(code);
    return true;
  }
  KeyWithoutText(out.scan, out.ascii, shift, ctrl, alt);
  return true;
}

}  // namespace platform::browser
