// The LZHUF method (LZSS with a 4096-byte ring and adaptive Huffman coding), as
// the data files use it. Pure functions, no screen or file access.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lzhuf {

constexpr int N = 4096;                      // ring buffer size
constexpr int F = 60;                        // longest match
constexpr int THRESHOLD = 2;                 // matches are longer than this
constexpr int N_CHAR = 256 - THRESHOLD + F;  // 314 symbols: bytes and match lengths
constexpr int T = N_CHAR * 2 - 1;            // 627 tree nodes
constexpr int R = T - 1;                     // root
constexpr uint16_t MAX_FREQ = 0x8000;        // root frequency that forces a rebuild
constexpr int kRingStart = N - F;            // 4036: first write position

// The adaptive Huffman model shared by both directions. Node indexes fit in 16
// bits; keeping the three arrays small keeps them in the first-level cache.
struct Model {
  // freq[T] is a sentinel that stops every scan; freq[T + 1] and freq[T + 2] make a
  // node that is never out of order, for the decoder's walks shorter than its table.
  uint16_t freq[T + 3];
  uint16_t prnt[T + N_CHAR];  // prnt[T + c] is the parent of leaf c
  uint16_t son[T];            // >= T: leaf T + symbol; else children son, son + 1
};

void StartModel(Model& m);
void UpdateModel(Model& m, int c);

// The decoder's input, one byte at a time: `next` returns the byte or -1 when
// there is none (a missing byte counts as eight zero bits).
struct ByteSource {
  int (*next)(void* context);
  void* context;
};

// Called before each symbol is decoded with the count of bytes produced so far.
struct SymbolHook {
  void (*before)(void* context, uint32_t produced);
  void* context;
};

// Decodes `length` bytes into `out` (which holds `length` bytes) from `source`.
// A corrupt or short stream decodes to garbage but never writes past `length`.
void Decode(const ByteSource& source, uint8_t* out, uint32_t length, const SymbolHook& hook);

// The same from a stream in memory; bytes past its end count as zero bits.
void Decode(const uint8_t* stream, size_t streamSize, uint8_t* out, size_t length);

// The same, handing the output on in blocks as it comes (for outputs of any size,
// with no buffer of the whole length).
struct BlockSink {
  void (*put)(void* context, const uint8_t* bytes, size_t size);
  void* context;
};
void Decode(const uint8_t* stream, size_t streamSize, const BlockSink& sink, size_t length);

// Encodes `data` into a code stream that Decode (and other LZHUF readers) read back.
// The parse is the cheapest in bits for each block of 1024 positions, priced with
// the code lengths the adaptive model has when the block starts; matches reach
// the whole window (4096 back). Each thread that encodes keeps the encoder's
// tables (about 0.6 MB) for its next call.
std::vector<uint8_t> Encode(const uint8_t* data, size_t size);

// A plain encoder kept for comparison: the longest match by exhaustive search,
// the nearest of equally long ones, positions up to 4035, no look-ahead. This is
// how the classic LZHUF encoder parses. Encode beats it on lesson texts, but its
// look-ahead is a heuristic: on a short input it can come out a byte or two longer.
std::vector<uint8_t> EncodeGreedyReference(const uint8_t* data, size_t size);

}  // namespace lzhuf
