// The key table, the one key reader of `tutor` with its global keys (Esc asks
// whether to give up; keys without text go to the hook the shell installs), the
// error chirp, and the two keyboard-buffer operations of the main loop.
#include "keyboard/key_reader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosfile.h"
#include "platform/dosmem.h"
#include "platform/places.h"
#include "platform/program.h"
#include "platform/speaker.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace platform::literals;

namespace {

GlobalKeyHook globalKeyHook = nullptr;

constexpr size_t kKeyTableRecord = 128;
constexpr int kKeyTableRecords = 6;
constexpr size_t kMinFreeHeap = 100000;

// Returns true when the pupil confirms giving up.
bool GiveUpDialog() {
  Session().abortFlag = true;
  SaveScreen();
  const bool cursorWasVisible = Screen().cursorVisible != 0;
  int row = 0, col = 0;
  platform::GetCursorPos(row, col);
  if (cursorWasVisible && col >= 27 && col <= 51 && row >= 7 && row <= 13) CursorOff();

  OpenTitledBox(27, 7, 51, 13);
  PutChars(8, 31, "      Отказ        "_866);
  PutChars(11, 31, "Вы уверены ?   Да  "_866);
  PutChars(12, 31, "               Нет "_866);

  // The mark moves on with every key, Enter included, so Enter confirms the
  // answer that was marked when it was pressed.
  int marked = 11;
  bool yes = false;
  for (;;) {
    PaintAttr(marked, 45, 49, kBarAttr);
    const uint16_t key = platform::BiosReadKey();
    PaintAttr(marked, 45, 49, kBoxAttr);
    const bool enter = (key & 0xFF) == 13;
    yes = marked == 11;
    marked = marked == 11 ? 12 : 11;
    if (enter) break;
  }

  RestoreScreen();
  if (cursorWasVisible) CursorOn();
  return yes;
}

}  // namespace

void LoadKeyTable() {
  const std::string path = platform::KeyTablePath();
  uint8_t table[sizeof(Kbd().keyTable)];
  bool ok = false;
  platform::DosFile f;
  if (platform::DosOpenRead(path, f) == 0) {
    ok = true;
    for (int i = 0; i < kKeyTableRecords && ok; ++i) {
      uint32_t got = 0;
      ok = platform::DosRead(f, table + i * kKeyTableRecord, kKeyTableRecord, got) == 0 &&
           got == kKeyTableRecord;
    }
    (void)platform::DosClose(f);  // only read: a failed close loses nothing
  }
  if (!ok) {
    platform::CrtWrite("Keyboard not installed!  (Run program INSTALL.EXE)");
    const bool missing = platform::DosOpenRead(path, f) != 0;
    if (!missing) (void)platform::DosClose(f);
    platform::HaltWithReason(
        1, missing ? "no key table: looked for " + platform::KeyTablePlaces() +
                         "; make one with keyletters and keysigns (they write russ_key.tab in "
                         "the current folder; copy it beside the tutor or into " +
                         platform::UserConfigDir() + "), or name one with --keys FILE"
                   : path +
                         " is not a key table (shorter than 768 bytes); make it again with "
                         "keyletters and keysigns");
  }
  std::copy(std::begin(table), std::end(table), Kbd().keyTable);
  if (platform::HeapMaxAvail() < kMinFreeHeap) {
    platform::CrtWrite("No enough memory");
    platform::HaltWithReason(1, "not enough memory to start (" +
                                    std::to_string(platform::HeapMaxAvail()) + " bytes free, " +
                                    std::to_string(kMinFreeHeap) + " needed)");
  }
}

void SetGlobalKeyHook(GlobalKeyHook hook) {
  globalKeyHook = hook;
}

uint16_t ReadKeyCode() {
  const uint16_t key = platform::BiosReadKey();
  const auto ascii = static_cast<uint8_t>(key & 0xFF);
  const auto scan = static_cast<uint8_t>(key >> 8);
  KeyboardState& k = Kbd();
  k.lastScanCode = scan;
  if (ascii == 0) {
    if (globalKeyHook) globalKeyHook(scan);
    return static_cast<uint16_t>(512 + scan);
  }
  if (ascii != 27 || Session().giveUpLock) return ascii;
  if (GiveUpDialog()) return 27;  // the abort flag stays set
  Session().abortFlag = false;
  k.lastScanCode = 0;
  return 0;
}

void Chirp() {
  KeyboardState& k = Kbd();
  const auto now = static_cast<uint16_t>(platform::TimerTicks());
  if (static_cast<uint16_t>(now - k.chirpTick) > 2) {
    k.chirpFrequency = 250;
  } else {
    k.chirpFrequency = static_cast<uint16_t>(k.chirpFrequency + 100);
    if (k.chirpFrequency > 2000) k.chirpFrequency = 250;
  }
  for (unsigned step = 0; step <= 50; ++step) {
    platform::SpeakerTone(k.chirpFrequency + 2 * step);
    platform::DelayMs(1);
  }
  platform::SpeakerSilence();
  k.chirpTick = static_cast<uint16_t>(platform::TimerTicks());
}

void FlushKeyboard() {
  platform::BiosFlush();
}

void StuffKey(uint8_t ascii, uint8_t scan) {
  platform::BiosStoreKey(ascii, scan);
}
