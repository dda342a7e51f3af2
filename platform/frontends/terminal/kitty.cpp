#include "platform/frontends/terminal/kitty.h"

#include <cstdint>

#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/frontends/key_script.h"

namespace platform::terminal {

namespace {
constexpr uint8_t kShift = kShiftLeft;

// Modifier bits of the protocol (the field carries 1 + these bits).
constexpr unsigned kModShift = 1, kModAlt = 2, kModCtrl = 4, kModCaps = 64;

enum class Fn {
  Char,  // a key that types a character: the key code is its character
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  Center,
  F,  // F1-F12, with the number
  Enter,
  Tab,
  Backspace,
  Esc,
  ScrollLock,
  KeypadChar,  // a keypad key typing `ch` on the keypad's scan code
  Ignore,      // a key the PC keyboard does not have, a modifier or lock key alone
};

struct Key {
  Fn fn = Fn::Ignore;
  int n = 0;         // F-key number
  uint8_t scan = 0;  // KeypadChar
  char ch = 0;       // KeypadChar
};

// The numbers of the protocol's keys above the Unicode range it shares with text.
Key FunctionalCode(uint32_t code) {
  switch (code) {
    case 9:
      return {Fn::Tab};
    case 13:
      return {Fn::Enter};
    case 27:
      return {Fn::Esc};
    case 8:
    case 127:
      return {Fn::Backspace};
    case 57348:
      return {Fn::Ins};
    case 57349:
      return {Fn::Del};
    case 57350:
      return {Fn::Left};
    case 57351:
      return {Fn::Right};
    case 57352:
      return {Fn::Up};
    case 57353:
      return {Fn::Down};
    case 57354:
      return {Fn::PgUp};
    case 57355:
      return {Fn::PgDn};
    case 57356:
      return {Fn::Home};
    case 57357:
      return {Fn::End};
    case 57359:
      return {Fn::ScrollLock};
    case 57409:
      return {Fn::KeypadChar, 0, 0x53, '.'};
    case 57410:
      return {Fn::KeypadChar, 0, 0x35, '/'};
    case 57411:
      return {Fn::KeypadChar, 0, 0x37, '*'};
    case 57412:
      return {Fn::KeypadChar, 0, 0x4A, '-'};
    case 57413:
      return {Fn::KeypadChar, 0, 0x4E, '+'};
    case 57414:
      return {Fn::Enter};
    case 57417:
      return {Fn::Left};
    case 57418:
      return {Fn::Right};
    case 57419:
      return {Fn::Up};
    case 57420:
      return {Fn::Down};
    case 57421:
      return {Fn::PgUp};
    case 57422:
      return {Fn::PgDn};
    case 57423:
      return {Fn::Home};
    case 57424:
      return {Fn::End};
    case 57425:
      return {Fn::Ins};
    case 57426:
      return {Fn::Del};
    case 57427:
      return {Fn::Center};
    default:
      break;
  }
  if (code >= 57364 && code <= 57375) return {Fn::F, static_cast<int>(code - 57363)};
  if (code >= 57399 && code <= 57408) {  // keypad 0-9 as the PC's keypad gives them with Num Lock
    static constexpr uint8_t kPad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                         0x4C, 0x4D, 0x47, 0x48, 0x49};
    return {Fn::KeypadChar, 0, kPad[code - 57399], static_cast<char>('0' + code - 57399)};
  }
  // The rest of the private-use block: lock and modifier keys, media keys,
  // F13 and up, Print Screen, Pause, Menu.
  if (code >= 0xE000 && code <= 0xF8FF) return {Fn::Ignore};
  return {Fn::Char};
}

// CSI number ~ as the protocol (and xterm before it) numbers these keys.
Key TildeCode(uint32_t n) {
  switch (n) {
    case 1:
    case 7:
      return {Fn::Home};
    case 2:
      return {Fn::Ins};
    case 3:
      return {Fn::Del};
    case 4:
    case 8:
      return {Fn::End};
    case 5:
      return {Fn::PgUp};
    case 6:
      return {Fn::PgDn};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return {Fn::F, static_cast<int>(n - 10)};
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return {Fn::F, static_cast<int>(n - 11)};
    case 23:
    case 24:
      return {Fn::F, static_cast<int>(n - 12)};
    case 57427:
      return {Fn::Center};
    default:
      return {Fn::Ignore};  // F13 and up, Menu, paste brackets
  }
}

Key LetterCode(char final) {
  switch (final) {
    case 'A':
      return {Fn::Up};
    case 'B':
      return {Fn::Down};
    case 'C':
      return {Fn::Right};
    case 'D':
      return {Fn::Left};
    case 'H':
      return {Fn::Home};
    case 'F':
      return {Fn::End};
    case 'E':
      return {Fn::Center};
    case 'P':
      return {Fn::F, 1};
    case 'Q':
      return {Fn::F, 2};
    case 'R':
      return {Fn::F, 3};
    case 'S':
      return {Fn::F, 4};
    default:
      return {Fn::Ignore};
  }
}

// F1-F10 are 3Bh-44h, F11 and F12 85h and 86h; the Shift, Ctrl and Alt forms
// are the rows below.
uint8_t FunctionScan(int n, int row) {
  static constexpr uint8_t kBase[4] = {0x3B, 0x54, 0x5E, 0x68};
  static constexpr uint8_t kHigh[4] = {0x85, 0x87, 0x89, 0x8B};
  return n <= 10 ? static_cast<uint8_t>(kBase[row] + n - 1)
                 : static_cast<uint8_t>(kHigh[row] + n - 11);
}

KeyMeaning Give(uint8_t scan, uint8_t ascii, unsigned mods, BiosKey& out) {
  out = {scan, ascii, static_cast<uint8_t>((mods & kModShift) ? kShift : 0)};
  return KeyMeaning::Key;
}

KeyMeaning FunctionalKey(const Key& k, unsigned mods, BiosKey& out) {
  const bool ctrl = mods & kModCtrl, alt = mods & kModAlt, shift = mods & kModShift;
  // The grey keys: plain code and, where the PC has one, the Ctrl code.
  auto grey = [&](uint8_t scan, uint8_t ctrlScan) {
    return Give(ctrl && ctrlScan ? ctrlScan : scan, 0, mods, out);
  };
  switch (k.fn) {
    case Fn::Up:
      return grey(0x48, 0);
    case Fn::Down:
      return grey(0x50, 0);
    case Fn::Left:
      return grey(0x4B, 0x73);
    case Fn::Right:
      return grey(0x4D, 0x74);
    case Fn::Home:
      return grey(0x47, 0x77);
    case Fn::End:
      return grey(0x4F, 0x75);
    case Fn::PgUp:
      return grey(0x49, 0x84);
    case Fn::PgDn:
      return grey(0x51, 0x76);
    case Fn::Ins:
      return grey(0x52, 0);
    case Fn::Del:
      return grey(0x53, 0);
    case Fn::Center:
      return grey(0x4C, 0);
    case Fn::F: {
      if (k.n < 1 || k.n > 12) return KeyMeaning::None;
      const int row = alt ? 3 : ctrl ? 2 : shift ? 1 : 0;
      return Give(FunctionScan(k.n, row), 0, mods, out);
    }
    case Fn::Enter:
      return Give(0x1C, ctrl ? 0x0A : 0x0D, mods, out);
    case Fn::Tab:
      return Give(0x0F, shift ? 0x00 : 0x09, mods, out);
    case Fn::Backspace:
      return Give(0x0E, 0x08, mods, out);
    case Fn::Esc:
      return Give(0x01, 0x1B, mods, out);
    case Fn::ScrollLock:
      return KeyMeaning::ScrollLock;
    case Fn::KeypadChar:
      return Give(k.scan, static_cast<uint8_t>(k.ch), mods, out);
    default:
      return KeyMeaning::None;
  }
}

bool IsUpper(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= 0x410 && c <= 0x42F) || c == 0x401;
}
bool IsLower(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= 0x430 && c <= 0x44F) || c == 0x451;
}
char32_t Upper(char32_t c) {
  if (c == 0x451) return 0x401;
  return IsLower(c) ? c - 0x20 : c;
}
char32_t Lower(char32_t c) {
  if (c == 0x401) return 0x451;
  return IsUpper(c) ? c + 0x20 : c;
}

// The character the same US key types with Shift ('1' -> '!').
char32_t UsShifted(char32_t plain) {
  ScriptKey k;
  if (!KeyForCharacter(plain, k)) return plain;
  for (char32_t c = 0x21; c < 0x7F; ++c) {
    ScriptKey s;
    if (KeyForCharacter(c, s) && s.scan == k.scan && s.shift) return c;
  }
  return plain;
}

KeyMeaning CharacterKey(uint32_t code, uint32_t shifted, uint32_t base, uint32_t text,
                        unsigned mods, BiosKey& out) {
  const bool shift = mods & kModShift, ctrl = mods & kModCtrl, alt = mods & kModAlt;
  // The physical key, by the character it has on a US keyboard.
  if (base == 0 && code < 0x80) base = code;
  base = Lower(base);
  // The character typed.
  char32_t ch = text;
  if (ch == 0) {
    ch = shift ? (shifted         ? shifted
                  : IsLower(code) ? Upper(code)
                  : code < 0x80   ? UsShifted(code)
                                  : code)
               : code;
    if (mods & kModCaps) ch = IsUpper(ch) ? Lower(ch) : Upper(ch);
  }
  uint8_t scan = 0;
  ScriptKey k;
  if (base != 0 && base < 0x80 && KeyForCharacter(base, k)) {
    scan = k.scan;
  } else if (KeyForCharacter(ch, k) || KeyForCharacter(code, k)) {
    scan = k.scan;  // no base-layout key reported: the key of the standard layouts
  } else {
    return KeyMeaning::None;
  }
  if (alt && !ctrl) {
    // Alt+key gives the key's scan code alone; the digit row has codes of its own.
    static constexpr char kRow[] = "1234567890-=";
    for (int i = 0; i < 12; ++i)
      if (base == static_cast<uint32_t>(kRow[i]))
        return Give(static_cast<uint8_t>(0x78 + i), 0, mods, out);
    return Give(scan, 0, mods, out);
  }
  if (ctrl && !alt) {
    // The control bytes the PC gives with Ctrl; Ctrl+S stands in for Scroll Lock.
    if (base == U's') return KeyMeaning::ScrollLock;
    if (base >= U'a' && base <= U'z')
      return Give(scan, static_cast<uint8_t>(base - U'a' + 1), mods, out);
    switch (base) {
      case U'[':
        return Give(scan, 0x1B, mods, out);
      case U'\\':
        return Give(scan, 0x1C, mods, out);
      case U']':
        return Give(scan, 0x1D, mods, out);
      case U'6':
        return Give(scan, 0x1E, mods, out);
      case U'-':
        return Give(scan, 0x1F, mods, out);
      case U'2':
        return Give(scan, 0x00, mods, out);
      default:
        break;  // no control byte: the key as typed
    }
  }
  int byte = UnicodeToCp866(ch);
  if (byte < 0x20) {
    // A character CP866 does not have: what the key types on the US layout.
    if (base == 0 || base >= 0x80) return KeyMeaning::None;
    byte = static_cast<int>(shift ? UsShifted(base) : base);
  }
  return Give(scan, static_cast<uint8_t>(byte), mods, out);
}

// Parameters of a CSI sequence: fields split by ';', each split by ':'.
struct Params {
  static constexpr int kFields = 3, kSub = 3;
  uint32_t v[kFields][kSub] = {};
  bool any[kFields] = {};
};

Params ParseParams(std::string_view p) {
  Params r;
  int f = 0, s = 0;
  for (char c : p) {
    if (c == ';') {
      ++f, s = 0;
    } else if (c == ':') {
      ++s;
    } else if (c >= '0' && c <= '9' && f < Params::kFields && s < Params::kSub) {
      uint32_t& x = r.v[f][s];
      if (x < 0x1000000) x = x * 10 + static_cast<uint32_t>(c - '0');
      r.any[f] = true;
    }
  }
  return r;
}

size_t Utf8Length(unsigned char b) {
  return b < 0x80             ? 1
         : (b & 0xE0) == 0xC0 ? 2
         : (b & 0xF0) == 0xE0 ? 3
         : (b & 0xF8) == 0xF0 ? 4
                              : 0;
}
}  // namespace

size_t DecodeKittyInput(std::string_view in, bool final, KeyMeaning& meaning, BiosKey& out) {
  meaning = KeyMeaning::None;
  if (in.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(in[0]);
  if (b0 != 0x1B) {
    const size_t len = Utf8Length(b0);
    if (len == 0) return 1;  // not the start of a character
    if (in.size() < len) return final ? in.size() : 0;
    char32_t u = len == 1 ? b0 : b0 & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
      const auto b = static_cast<unsigned char>(in[i]);
      if ((b & 0xC0) != 0x80) return i;
      u = (u << 6) | (b & 0x3F);
    }
    meaning = DecodeKey(false, u, nullptr, out);
    return len;
  }
  if (in.size() == 1) {
    if (!final) return 0;
    meaning = DecodeKey(false, 0x1B, nullptr, out);
    return 1;
  }
  const char intro = in[1];
  if (intro != '[' && intro != 'O') {
    // Esc followed by something else: the Esc key, then that on its own.
    meaning = DecodeKey(false, 0x1B, nullptr, out);
    return 1;
  }
  // ESC [ or ESC O: parameters, intermediates, one final byte.
  size_t end = 2;
  while (end < in.size() && static_cast<unsigned char>(in[end]) >= 0x20 &&
         static_cast<unsigned char>(in[end]) <= 0x3F)
    ++end;
  if (end >= in.size()) return final ? in.size() : 0;
  const auto fin = static_cast<unsigned char>(in[end]);
  const size_t used = end + 1;
  if (fin < 0x40 || fin > 0x7E) return used;  // broken: drop it
  const std::string_view body = in.substr(2, end - 2);
  if (!body.empty() && (body[0] == '?' || body[0] == '<' || body[0] == '>' || body[0] == '='))
    return used;  // a reply of the terminal, not a key
  const Params p = ParseParams(body);
  const unsigned mods = p.any[1] && p.v[1][0] > 0 ? p.v[1][0] - 1 : 0;
  if (p.v[1][1] == 3) return used;  // a key let go
  Key key;
  if (intro == 'O') {
    key = LetterCode(static_cast<char>(fin));
  } else if (fin == 'u') {
    key = FunctionalCode(p.v[0][0]);
    if (key.fn == Fn::Char) {
      meaning = CharacterKey(p.v[0][0], p.v[0][1], p.v[0][2], p.v[2][0], mods, out);
      return used;
    }
  } else if (fin == '~') {
    key = TildeCode(p.v[0][0]);
  } else if (fin == 'Z') {
    key = {Fn::Tab};
    meaning = FunctionalKey(key, mods | kModShift, out);
    return used;
  } else {
    key = LetterCode(static_cast<char>(fin));
  }
  meaning = FunctionalKey(key, mods, out);
  return used;
}

}  // namespace platform::terminal
