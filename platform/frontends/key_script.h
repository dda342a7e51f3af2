// Key scripts of the headless front end: UTF-8 text, one burst of keys per line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ScriptKey {
  uint8_t scan = 0;
  uint8_t ascii = 0;
  uint8_t shift = 0;  // shift bits held while the key is read
};

struct ScriptLine {
  enum Kind { Burst, ScrollLockOn, ScrollLockOff } kind = Burst;
  int waitMs = -1;  // a `wait:MS` burst: typed MS ms after the previous burst
  std::vector<ScriptKey> keys;
  int lineNumber = 0;
};

// Parses a whole script; on failure returns false with "LINE: message" in error.
bool ParseKeyScript(const std::string& text, std::vector<ScriptLine>& out, std::string& error);

// The physical key that types a character (CP866 code for Cyrillic), as on a
// US keyboard for Latin text and the standard Russian layout for Cyrillic.
bool KeyForCharacter(char32_t ch, ScriptKey& key);

}  // namespace platform
