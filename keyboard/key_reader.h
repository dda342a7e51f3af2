// The key table and the one key reader of `tutor`, with its global keys: Esc
// (the give-up dialog) and a hook for keys without text that the shell installs
// (F1: the results log viewer); the error chirp; the keyboard-buffer
// operations of the main loop.
#pragma once
#include <cstdint>
#include <string>

#include "keyboard/key_table_layout.h"

// Key codes returned by ReadKeyCode.
constexpr uint16_t kKeyEnter = 13, kKeyEsc = 27, kKeyBackspace = 8, kKeyBlank = 32;
constexpr uint16_t kKeyHome = 583, kKeyUp = 584, kKeyLeft = 587, kKeyRight = 589, kKeyEnd = 591,
                   kKeyDown = 592, kKeyDel = 595, kKeyF1 = 571, kKeyF10 = 580;

struct KeyboardState {
  uint8_t keyTable[kKeyTableBytes] = {};
  uint8_t lastScanCode = 0;
  uint16_t chirpFrequency = 250;
  uint16_t chirpTick = 0;
};

KeyboardState& Kbd();
void ResetKeyboardState();

void LoadKeyTable();
uint16_t ReadKeyCode();
// Called by ReadKeyCode with the scan code of every key without text (F1, the
// arrows, ...) before the key is returned; none at first.
using GlobalKeyHook = void (*)(uint8_t scan);
void SetGlobalKeyHook(GlobalKeyHook hook);
void Chirp();
void FlushKeyboard();
void StuffKey(uint8_t ascii, uint8_t scan);
