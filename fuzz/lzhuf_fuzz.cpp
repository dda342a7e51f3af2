// The LZHUF decoder on any bytes: the first two bytes are a decoded length
// (0-65535), the rest a code stream. The output buffer is exactly that long, so
// any write past the stated length is an AddressSanitizer report. The byte-source
// decoder must agree with the in-memory one, and the symbol hook must see counts
// below the length, growing.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "lessondata/lzhuf.h"

namespace {

struct Stream {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int NextByte(void* context) {
  auto* s = static_cast<Stream*>(context);
  return s->pos < s->size ? s->data[s->pos++] : -1;
}

struct HookState {
  uint32_t length;
  uint32_t last;
  bool first;
};

void BeforeSymbol(void* context, uint32_t produced) {
  auto* h = static_cast<HookState*>(context);
  fuzzing::FuzzCheck(produced < h->length, "a symbol decoded after the length was reached");
  fuzzing::FuzzCheck(h->first || produced > h->last, "the output count did not grow");
  h->first = false;
  h->last = produced;
}

void DecodeAnyBytes(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const uint32_t length = data[0] | (static_cast<uint32_t>(data[1]) << 8);
  const uint8_t* stream = data + 2;
  const size_t streamSize = size - 2;

  // Exactly `length` bytes, on the heap, so that ASan sees one byte too many.
  std::unique_ptr<uint8_t[]> a(new uint8_t[length ? length : 1]);
  lzhuf::Decode(stream, streamSize, a.get(), length);

  std::unique_ptr<uint8_t[]> b(new uint8_t[length ? length : 1]);
  Stream s{stream, streamSize, 0};
  HookState h{length, 0, true};
  lzhuf::Decode(lzhuf::ByteSource{NextByte, &s}, b.get(), length,
                lzhuf::SymbolHook{BeforeSymbol, &h});
  fuzzing::FuzzCheck(length == 0 || std::memcmp(a.get(), b.get(), length) == 0,
                     "the two decoder entries disagree on the same stream");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeAnyBytes(data, size);
  return 0;
}
