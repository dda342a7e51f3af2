// The LZHUF encoders on any data: both must give it back through the decoder.
// (Which of the two codes is shorter is a matter of compression, not of safety:
// the look-ahead encoder can lose a byte to the greedy one on some inputs.)
#include <cstring>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "lessondata/lzhuf.h"

namespace {

void RoundTrip(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const std::vector<uint8_t> code = lzhuf::Encode(data, size);
  std::vector<uint8_t> back(size);
  lzhuf::Decode(code.data(), code.size(), back.data(), size);
  fuzzing::FuzzCheck(std::memcmp(back.data(), data, size) == 0, "Encode does not decode back");

  const std::vector<uint8_t> greedy = lzhuf::EncodeGreedyReference(data, size);
  std::vector<uint8_t> back2(size);
  lzhuf::Decode(greedy.data(), greedy.size(), back2.data(), size);
  fuzzing::FuzzCheck(std::memcmp(back2.data(), data, size) == 0,
                     "EncodeGreedyReference does not decode back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RoundTrip(data, size);
  return 0;
}
