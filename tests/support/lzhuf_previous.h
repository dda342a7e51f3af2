// The decoder as it was before the table-driven walk: one bit a node from the
// root, the plain update with a step-by-step search, the ring of the format.
// Kept beside the tests so that the faster decoder can be compared with it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lzhuf_previous {

// Decodes `length` bytes into `out`; bytes past the end of the stream count as zero bits.
void Decode(const uint8_t* stream, size_t streamSize, uint8_t* out, size_t length);

}  // namespace lzhuf_previous
