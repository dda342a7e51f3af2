// The LZHUF method (LZSS with a 4096-byte ring and adaptive Huffman coding), as
// the data files use it. Pure functions, no screen or file access.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace lzhuf {

// Decodes `length` bytes from `stream`; bytes past the end of `stream` count as
// zero bits. `out` must hold `length` bytes. `onSymbol` (may be empty) is called
// before each symbol with the count of bytes produced so far.
void Decode(const uint8_t* stream, size_t streamSize, uint8_t* out, size_t length,
            const std::function<void(size_t produced)>& onSymbol = {});

// Encodes `data` into a code stream that Decode (and other LZHUF readers) read back.
std::vector<uint8_t> Encode(const uint8_t* data, size_t size);

}  // namespace lzhuf
