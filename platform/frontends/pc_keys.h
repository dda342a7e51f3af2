// What BIOS service 00h gives for a physical key, shared by the front ends that
// know keys by their place on the keyboard (the window and the web page).
#pragma once
#include <cstdint>

namespace platform {

// Keys that carry a character of the layout: the main block's rows, the blank,
// the grey * - + and the extra key left of Z on European keyboards.
bool KeyGivesText(uint8_t scan);

// The ASCII byte of a key that gives no text (or is held with Ctrl or Alt) and,
// for the function keys held with Shift, Ctrl or Alt, the scan code the BIOS
// reports for the combination.
void KeyWithoutText(uint8_t& scan, uint8_t& ascii, bool shift, bool ctrl, bool alt);

}  // namespace platform
