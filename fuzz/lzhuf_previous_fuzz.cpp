// The decoder against the plain one it replaced (kept beside the tests), on any
// bytes: the first two bytes are a decoded length (0-65535), the rest a code
// stream. Both must give the same bytes.
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "lessondata/lzhuf.h"
#include "tests/support/lzhuf_previous.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t length = data[0] | (size_t(data[1]) << 8);
  std::vector<uint8_t> previous(length), now(length);
  lzhuf_previous::Decode(data + 2, size - 2, previous.data(), length);
  lzhuf::Decode(data + 2, size - 2, now.data(), length);
  fuzzing::FuzzCheck(now == previous, "the decoder and the previous one differ");
  return 0;
}
