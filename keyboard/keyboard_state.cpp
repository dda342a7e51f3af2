#include "keyboard/key_reader.h"

namespace {
KeyboardState keyboardState;
}

KeyboardState& Kbd() {
  return keyboardState;
}
void ResetKeyboardState() {
  keyboardState = KeyboardState{};
}
