// The frame shared by the two key setup programs: `keyletters` puts the 32
// capital letters on keys, `keysigns` the ten punctuation signs. Both show the
// keyboard picture, walk a row of characters with a marker, and write the whole
// key table back to russ_key.tab in the current directory on Enter.
#pragma once
#include <cstdint>
#include <string_view>

#include "setup/key_table_file.h"

enum class SetupKind { Letters, Signs };

constexpr int16_t kNoPosition = -1;
constexpr uint8_t kScanEsc = 0x01, kScanEnter = 0x1C, kScanLeft = 0x4B, kScanRight = 0x4D,
                  kScanDel = 0x53;

struct SetupState {
  SetupKind kind = SetupKind::Letters;
  uint8_t keyTable[kKeyTableBytes] = {};
  uint8_t backupTable[kKeyTableBytes] = {};  // the table as it was before the last clearing
  int16_t keyColumn[256] = {};               // the key's cell in the picture, or kNoPosition
  int16_t keyRow[256] = {};
  int16_t current = 0;      // index into the row of letters or signs
  uint8_t previousKey = 0;  // scan code handled last; 0 also after a Del that restored
};

void ResetKeySetupState(SetupKind kind);

// The characters the program hands out, in CP866: 32 capitals or 10 signs.
std::string_view SetupAlphabet(SetupKind kind);
// The plane of the key table that the program edits (offset into the table).
int EditedPlane(SetupKind kind);

void SetUpKeyPositions();
// Every capital letter of the alphabet gets its small partner in the small
// plane; entries of keys without a capital letter keep what they held.
void DeriveSmallPlane(uint8_t table[kKeyTableBytes]);

// The whole program; ends through platform::Halt(1) when the table cannot be
// written, otherwise returns (exit status 0).
void RunKeySetup(SetupKind kind);
// One key of the main loop, for the scan code of the key; Esc and Enter are
// left to the caller.
void HandleSetupKey(uint8_t scan);
