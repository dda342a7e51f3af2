#include "platform/bioskey.h"

#include "platform/frontend.h"

namespace platform {

namespace {
BiosKeyboard kb;
uint8_t Next(uint8_t i) {
  return static_cast<uint8_t>((i + 1) % 16);
}
}  // namespace

BiosKeyboard& Keyboard() {
  return kb;
}
void ResetKeyboard() {
  kb = BiosKeyboard{};
}

bool BiosBufferEmpty() {
  return kb.head == kb.tail;
}
int BiosKeysWaiting() {
  return (kb.tail + 16 - kb.head) % 16;
}

bool BiosTypeKey(uint8_t scan, uint8_t ascii, uint8_t shiftBits) {
  if (Next(kb.tail) == kb.head) return false;  // full: 15 keys
  kb.buffer[kb.tail] = static_cast<uint16_t>(scan << 8 | ascii);
  kb.shiftOf[kb.tail] = shiftBits & (kShiftLeft | kShiftRight);
  kb.tail = Next(kb.tail);
  return true;
}

uint16_t BiosReadKey() {
  while (BiosBufferEmpty()) ActiveFrontEnd().WaitForInput();
  uint16_t key = kb.buffer[kb.head];
  kb.shiftFlags =
      static_cast<uint8_t>((kb.shiftFlags & ~(kShiftLeft | kShiftRight)) | kb.shiftOf[kb.head]);
  kb.head = Next(kb.head);
  return key;
}

bool BiosKeyWaiting() {
  if (BiosBufferEmpty()) ActiveFrontEnd().Poll();
  return !BiosBufferEmpty();
}

void BiosWaitKeyWaiting() {
  while (BiosBufferEmpty()) ActiveFrontEnd().WaitForInput();
}

bool BiosStoreKey(uint8_t ascii, uint8_t scan) {
  return BiosTypeKey(scan, ascii, 0);
}

void BiosFlush() {
  kb.tail = kb.head;
}

uint8_t BiosShiftFlags() {
  return kb.shiftFlags;
}

}  // namespace platform
