// The key table and the one key reader of `tutor`, with its global keys: F1 (the
// results log viewer) and Esc (the give-up dialog); the error chirp; the
// keyboard-buffer operations of the main loop.
#pragma once
#include <cstdint>
#include <string>

constexpr int kSignPlane = 0;
constexpr int kCapitalPlane = 256;
constexpr int kSmallPlane = 512;
constexpr uint8_t kNoChar = 0x7E;  // `~`: the key stands for nothing in this plane

// Key codes returned by ReadKeyCode.
constexpr uint16_t kKeyEnter = 13, kKeyEsc = 27, kKeyBackspace = 8, kKeyBlank = 32;
constexpr uint16_t kKeyHome = 583, kKeyUp = 584, kKeyLeft = 587, kKeyRight = 589,
                   kKeyEnd = 591, kKeyDown = 592, kKeyDel = 595, kKeyF1 = 571, kKeyF10 = 580;

struct KeyboardState {
  uint8_t keyTable[768] = {};
  uint8_t lastScanCode = 0;
  bool abortFlag = false;
  bool giveUpLock = false;
  uint16_t chirpFrequency = 250;
  uint16_t chirpTick = 0;
  int16_t viewerTop = 1;
  std::string pupilName = "Incognito";  // set by EnterPupilName
  std::string pupilSurname;             // as typed there (only the results journal reads it)
};

KeyboardState& Kbd();
void ResetKeyboardState();

void LoadKeyTable();
uint16_t ReadKeyCode();
void ShowResultsLog();
void Chirp();
void FlushKeyboard();
void StuffKey(uint8_t ascii, uint8_t scan);
