// The kitty keyboard protocol: where the terminal offers it, every key comes as
// an unambiguous escape sequence that names the physical key (by the key it is
// on a US keyboard), the character it types and the real modifier state. That
// gives the machine the PC's scan codes and Shift without guessing.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/frontends/terminal/keys.h"

namespace platform::terminal {

// Disambiguate escape codes (1), report alternate keys (4: the shifted key and
// the base-layout key), report all keys as escape codes (8: Enter, Tab,
// Backspace, Esc and text keys too, so the physical key is always known).
// Event types (2) are not asked for: the BIOS sees presses only.
constexpr int kKittyFlags = 1 | 4 | 8;
constexpr std::string_view kKittyQuery = "\x1b[?u";  // answered by CSI ? flags u
constexpr std::string_view kKittyPush = "\x1b[>13u";
constexpr std::string_view kKittyPop = "\x1b[<u";

// Decodes the first key in `in`, as a terminal speaking the protocol sends it
// (CSI code[:shifted[:base]];mods[:event][;text] u, the CSI ~ / CSI letter / SS3
// forms it keeps for the grey and function keys, and plain UTF-8 text such as a
// paste). Gives the bytes used; 0 when the sequence has not fully come yet. With
// `final` (nothing more is coming) a lone Esc is the Esc key and an unfinished
// sequence is dropped. Release events, replies of the terminal and keys a PC
// keyboard does not have are used up with KeyMeaning::None.
size_t DecodeKittyInput(std::string_view in, bool final, KeyMeaning& meaning, BiosKey& out);

}  // namespace platform::terminal
