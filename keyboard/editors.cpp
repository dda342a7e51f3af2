// The line editors. Keys are taken by scan code through a plane of the key
// table, never by the ASCII byte the keyboard gives, so Cyrillic letters and
// signs come out the same whatever keyboard driver is active.
#include "keyboard/editors.h"

#include <algorithm>

#include "keyboard/key_reader.h"
#include "platform/bioskey.h"
#include "platform/crt.h"
#include "screen/cells.h"
#include "screen/toolkit.h"

namespace {

enum class PlaneRule { Capital, ShiftSelects, Signs };

struct EditorKind {
  PlaneRule plane;
  bool placeholder;    // the gap mark stands in for an empty text
  uint8_t typingAttr;  // the text while it is being typed
  bool takesBlank;
  bool endsWhenFull;
};

// The finished text and the gap mark in the colour of a right answer; the
// trailer in the box colour.
constexpr uint8_t kDoneAttr = kRightAttr, kTrailerAttr = kBoxAttr, kGapMarkAttr = kRightAttr;
constexpr char kGapMark[] = {static_cast<char>(kGapMarkLeft), static_cast<char>(kGapMarkRight), 0};

// The field at the window's cell (x, y), 1-based as GotoXY takes it: the text,
// then the trailer, leaving the cursor after them.
void WriteField(int x, int y, std::string_view text, uint8_t attr, std::string_view trailer) {
  platform::GotoXY(x, y);
  platform::TextAttr(attr);
  platform::CrtWrite(text);
  platform::TextAttr(kTrailerAttr);
  platform::CrtWrite(trailer);
}

std::string RunEditor(const EditorKind& kind, uint16_t maxLenArg, std::string_view trailer,
                      std::string_view start = {}) {
  // Texts are at most 255 characters long.
  const size_t maxLen = std::min<size_t>(maxLenArg, 255);
  KeyboardState& k = Kbd();
  CursorOff();
  std::string text(start.substr(0, maxLen));
  size_t pos = text.size() + 1;
  const int ax = platform::WhereX(), ay = platform::WhereY();
  bool escaped = false;

  for (;;) {
    if (text.empty() && kind.placeholder)
      WriteField(ax, ay, kGapMark, kGapMarkAttr, trailer);
    else
      WriteField(ax, ay, text, kind.typingAttr, trailer);
    platform::GotoXY(ax + static_cast<int>(pos) - 1, ay);

    CursorOn();
    const uint16_t code = ReadKeyCode();
    CursorOff();
    const bool shift =
        (platform::BiosShiftFlags() & (platform::kShiftLeft | platform::kShiftRight)) != 0;

    if (code >= 33 && code <= 255) {
      const uint8_t scan = k.lastScanCode;
      int plane = kCapitalPlane;
      int checkPlane = kCapitalPlane;
      if (kind.plane == PlaneRule::Signs)
        plane = checkPlane = kSignPlane;
      else if (kind.plane == PlaneRule::ShiftSelects && !shift)
        plane = kSmallPlane;
      const uint8_t ch = k.keyTable[plane + scan];
      // A key without a letter on the capital plane has none at all; a 7Eh in
      // the chosen plane is refused too, so the code 7Eh is never typed.
      if (text.size() >= maxLen || k.keyTable[checkPlane + scan] == kNoChar || ch == kNoChar) {
        Chirp();
      } else {
        text.insert(pos - 1, 1, static_cast<char>(ch));
        ++pos;
      }
    } else if (code == kKeyBlank) {
      if (kind.takesBlank) {
        if (text.size() < maxLen) {
          text.insert(pos - 1, 1, ' ');
          ++pos;
        } else {
          Chirp();
        }
      }
    } else if (code == kKeyBackspace) {
      if (pos > 1) {
        --pos;
        text.erase(pos - 1, 1);
      } else {
        Chirp();
      }
    } else if (code == kKeyDel) {
      if (pos <= text.size())
        text.erase(pos - 1, 1);
      else
        Chirp();
    } else if (code == kKeyLeft) {
      if (pos > 1) --pos;
    } else if (code == kKeyRight) {
      if (pos <= text.size()) ++pos;
    } else if (code == kKeyHome) {
      pos = 1;
    } else if (code == kKeyEnd) {
      pos = text.size() + 1;
    } else if (code == kKeyEnter) {
      break;
    } else if (code == kKeyEsc) {
      escaped = true;
      break;
    }
    if (kind.endsWhenFull && pos > maxLen) break;
  }

  if (escaped) text = "?";
  WriteField(ax, ay, text, kDoneAttr, trailer);
  return text;
}

}  // namespace

std::string EditUpperLetters(uint16_t maxLen, std::string_view trailer) {
  return RunEditor({PlaneRule::Capital, true, kBarAttr, false, false}, maxLen, trailer);
}

std::string EditLetters(uint16_t maxLen, std::string_view trailer) {
  return RunEditor({PlaneRule::ShiftSelects, true, kRightAttr, false, false}, maxLen, trailer);
}

std::string EditName(uint16_t maxLen, std::string_view trailer, std::string_view start) {
  return RunEditor({PlaneRule::ShiftSelects, false, kRightAttr, false, false}, maxLen, trailer,
                   start);
}

std::string EditSigns(uint16_t maxLen, std::string_view trailer) {
  return RunEditor({PlaneRule::Signs, false, kRightAttr, true, true}, maxLen, trailer);
}

std::string ReadSignKey(std::string_view trailer) {
  CursorOff();
  platform::TextAttr(kAskedAttr);
  platform::CrtWrite(static_cast<char>(kJoinGlyph));
  platform::TextAttr(kTrailerAttr);
  platform::CrtWrite(trailer);
  // Only the plain keys count; Alt+D, Alt+X and Alt+V share the low byte of
  // their codes with the blank, '-' and '/', and are ignored like any other key.
  for (;;) {
    switch (ReadKeyCode()) {
      case kKeyEnter:
      case '/':
        return "/";
      case kKeyBlank:
        return " ";
      case '-':
        return "-";
      case kKeyEsc:
        return "\x1B";
      default:
        break;
    }
  }
}
