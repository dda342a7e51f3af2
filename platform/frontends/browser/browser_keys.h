// Keys of the web page as the BIOS would have stored them. The page knows each
// key by its physical place (KeyboardEvent.code, turned into a PC scan code by
// the page's key map) and by the character the pupil's own layout gives it;
// this turns the pair into the scan code and ASCII byte of BIOS service 00h.
#pragma once
#include <cstdint>

namespace platform::browser {

// Modifier bits the page sends with every key.
constexpr unsigned kModShiftRight = 0x01;
constexpr unsigned kModShiftLeft = 0x02;
constexpr unsigned kModCtrl = 0x04;
constexpr unsigned kModAlt = 0x08;

struct TypedKey {
  uint8_t scan = 0;
  uint8_t ascii = 0;
  uint8_t shift = 0;  // kShiftLeft / kShiftRight of the BIOS flag byte
};

// `scan` is the PC scan code of the physical key (0: a key the PC did not
// have, or text that came without a key), `text` the Unicode character the
// layout gives the key (0: none, as for the arrows or a dead key). False when
// the key gives the program nothing.
bool TranslateKey(uint8_t scan, char32_t text, unsigned mods, TypedKey& out);

}  // namespace platform::browser
