#include "tests/support/lzhuf_previous.h"

#include <cstring>

namespace lzhuf_previous {

namespace {

constexpr int N = 4096, F = 60, THRESHOLD = 2;
constexpr int N_CHAR = 256 - THRESHOLD + F, T = N_CHAR * 2 - 1, R = T - 1;
constexpr unsigned MAX_FREQ = 0x8000;

struct Model {
  unsigned freq[T + 1];
  int prnt[T + N_CHAR];
  int son[T];
};

void Start(Model& m) {
  for (int i = 0; i < N_CHAR; ++i) {
    m.freq[i] = 1;
    m.son[i] = i + T;
    m.prnt[i + T] = i;
  }
  for (int i = 0, j = N_CHAR; j <= R; i += 2, ++j) {
    m.freq[j] = m.freq[i] + m.freq[i + 1];
    m.son[j] = i;
    m.prnt[i] = m.prnt[i + 1] = j;
  }
  m.freq[T] = 0xFFFF;
  m.prnt[R] = 0;
}

void Rebuild(Model& m) {
  int j = 0;
  for (int i = 0; i < T; ++i) {
    if (m.son[i] >= T) {
      m.freq[j] = (m.freq[i] + 1) / 2;
      m.son[j] = m.son[i];
      ++j;
    }
  }
  for (int i = 0, jj = N_CHAR; jj < T; i += 2, ++jj) {
    const unsigned f = m.freq[i] + m.freq[i + 1];
    int k = jj - 1;
    while (f < m.freq[k]) --k;
    ++k;
    std::memmove(&m.freq[k + 1], &m.freq[k], (jj - k) * sizeof m.freq[0]);
    std::memmove(&m.son[k + 1], &m.son[k], (jj - k) * sizeof m.son[0]);
    m.freq[k] = f;
    m.son[k] = i;
  }
  for (int i = 0; i < T; ++i) {
    const int k = m.son[i];
    m.prnt[k] = i;
    if (k < T) m.prnt[k + 1] = i;
  }
}

void Update(Model& m, int c) {
  if (m.freq[R] == MAX_FREQ) Rebuild(m);
  c = m.prnt[c + T];
  do {
    const unsigned k = ++m.freq[c];
    int l = c + 1;
    if (k > m.freq[l]) {
      while (k > m.freq[++l]) {
      }
      --l;
      m.freq[c] = m.freq[l];
      m.freq[l] = k;
      const int i = m.son[c];
      m.prnt[i] = l;
      if (i < T) m.prnt[i + 1] = l;
      const int j = m.son[l];
      m.son[l] = i;
      m.prnt[j] = c;
      if (j < T) m.prnt[j + 1] = c;
      m.son[c] = j;
      c = l;
    }
    c = m.prnt[c];
  } while (c != 0);
}

struct Bits {
  const uint8_t* p;
  const uint8_t* end;
  unsigned buf = 0;  // 16 bits used, as the format's readers keep them
  int count = 0;
  int Bit() {
    while (count <= 8) {
      const unsigned b = p < end ? *p++ : 0;
      buf = (buf | (b << (8 - count))) & 0xFFFF;
      count += 8;
    }
    const int bit = (buf >> 15) & 1;
    buf = (buf << 1) & 0xFFFF;
    --count;
    return bit;
  }
  unsigned Take(int n) {
    unsigned v = 0;
    for (int k = 0; k < n; ++k) v = (v << 1) | static_cast<unsigned>(Bit());
    return v;
  }
};

// The fixed code of a position's upper six bits, as the format gives it: runs of
// (values, code length).
unsigned UpperBits(Bits& bits) {
  static const int runs[][2] = {{1, 3}, {3, 4}, {8, 5}, {12, 6}, {24, 7}, {16, 8}};
  unsigned code = 0, first = 0, upper = 0;
  int len = 0;
  for (const auto& run : runs) {
    while (len < run[1]) {
      code = (code << 1) | static_cast<unsigned>(bits.Bit());
      first <<= 1;
      ++len;
    }
    if (code < first + static_cast<unsigned>(run[0])) return upper + (code - first);
    first += static_cast<unsigned>(run[0]);
    upper += static_cast<unsigned>(run[0]);
  }
  return upper;  // not reached: the last run takes every 8-bit code left
}

}  // namespace

void Decode(const uint8_t* stream, size_t streamSize, uint8_t* out, size_t length) {
  Model m;
  Start(m);
  Bits bits{stream, stream + streamSize};
  uint8_t ring[N];
  std::memset(ring, ' ', N - F);
  std::memset(ring + N - F, 0, F);
  unsigned r = N - F;
  size_t count = 0;
  while (count < length) {
    int node = m.son[R];
    while (node < T) node = m.son[node + bits.Bit()];
    const int c = node - T;
    Update(m, c);
    if (c < 256) {
      out[count++] = static_cast<uint8_t>(c);
      ring[r] = static_cast<uint8_t>(c);
      r = (r + 1) & (N - 1);
      continue;
    }
    const unsigned p = (UpperBits(bits) << 6) | bits.Take(6);
    unsigned s = (r - p - 1) & (N - 1);
    for (int k = 0; k < c - (255 - THRESHOLD) && count < length; ++k) {
      const uint8_t b = ring[s];
      s = (s + 1) & (N - 1);
      out[count++] = b;
      ring[r] = b;
      r = (r + 1) & (N - 1);
    }
  }
}

}  // namespace lzhuf_previous
