// The BIOS keyboard: the 16-word type-ahead buffer with its head and tail, the
// keyboard services 00h (read), 01h (test), 05h (store), and the shift-flag byte.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint8_t kShiftRight = 0x01;
constexpr uint8_t kShiftLeft = 0x02;
constexpr uint8_t kScrollLock = 0x10;

struct BiosKeyboard {
  uint16_t buffer[16] = {};    // scan code in the high byte, ASCII in the low byte
  uint8_t shiftOf[16] = {};    // shift bits that were held when the key was typed
  uint8_t head = 0, tail = 0;  // slot indexes; empty when equal, full at 15 keys
  uint8_t shiftFlags = 0;      // the flag byte at 0040:0017
};

BiosKeyboard& Keyboard();
void ResetKeyboard();

uint16_t BiosReadKey();     // service 00h: waits for a key and takes it
bool BiosKeyWaiting();      // service 01h: is a key waiting? never blocks, never takes
void BiosWaitKeyWaiting();  // waits until a key is waiting, without taking it
bool BiosStoreKey(uint8_t ascii, uint8_t scan);  // service 05h; false when full
void BiosFlush();                                // tail := head
uint8_t BiosShiftFlags();

// Front ends put typed keys here; the shift bits are shown in the flag byte
// from the moment the key is taken until the next key is taken.
bool BiosTypeKey(uint8_t scan, uint8_t ascii, uint8_t shiftBits);
bool BiosBufferEmpty();
int BiosKeysWaiting();

}  // namespace platform
