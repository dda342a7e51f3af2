#include "lessondata/lzhuf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lzhuf {

namespace {

// The fixed code of the upper six bits of a match position. Indexed by the first
// eight bits read: d_code[b] is the upper six bits, d_len[b] the length of their
// code (after the first eight bits the decoder takes d_len[b] - 2 more).
struct PositionTables {
  uint8_t d_code[256];
  uint8_t d_len[256];
  uint8_t p_len[64];   // encoder side: bits of the code for upper bits c
  uint8_t p_code[64];  // that code, left-aligned in the first byte
};

constexpr PositionTables MakePositionTables() {
  PositionTables t{};
  // Runs of (count of indexes per value, values in the run, code length).
  struct Run {
    int perValue, values, len;
  };
  constexpr Run runs[] = {{32, 1, 3}, {16, 3, 4}, {8, 8, 5}, {4, 12, 6}, {2, 24, 7}, {1, 16, 8}};
  int b = 0, c = 0;
  for (const Run& run : runs) {
    for (int v = 0; v < run.values; ++v, ++c) {
      t.p_len[c] = static_cast<uint8_t>(run.len);
      t.p_code[c] = static_cast<uint8_t>(b);
      for (int k = 0; k < run.perValue; ++k, ++b) {
        t.d_code[b] = static_cast<uint8_t>(c);
        t.d_len[b] = static_cast<uint8_t>(run.len);
      }
    }
  }
  return t;
}

constexpr PositionTables kPos = MakePositionTables();
static_assert(kPos.d_code[31] == 0 && kPos.d_code[32] == 1 && kPos.d_code[255] == 63);
static_assert(kPos.d_len[0] == 3 && kPos.d_len[32] == 4 && kPos.d_len[80] == 5 &&
              kPos.d_len[144] == 6 && kPos.d_len[192] == 7 && kPos.d_len[240] == 8);

void Rebuild(Model& m) {
  // Leaves in tree order, frequencies halved rounding up: still in order.
  uint16_t leafFreq[N_CHAR], leafSon[N_CHAR];
  int leaves = 0;
  for (int i = 0; i < T; ++i) {
    if (m.son[i] >= T) {
      leafFreq[leaves] = static_cast<uint16_t>((m.freq[i] + 1) / 2);
      leafSon[leaves] = m.son[i];
      ++leaves;
    }
  }
  // The tree again, node after node: inner node j joins nodes 2j and 2j + 1 and
  // comes after every node of its frequency placed before it (every leaf
  // of that frequency, as leaves are all there from the start). Inner
  // frequencies only rise, so the order is a merge of the leaves with the inner
  // nodes, each made as soon as both its children are placed.
  uint16_t innerFreq[N_CHAR - 1];
  int nextLeaf = 0, made = 0, nextInner = 0;
  for (int placed = 0; placed < T; ++placed) {
    for (; made < N_CHAR - 1 && 2 * made + 1 < placed; ++made)
      innerFreq[made] = static_cast<uint16_t>(m.freq[2 * made] + m.freq[2 * made + 1]);
    if (nextInner < made && (nextLeaf == leaves || innerFreq[nextInner] < leafFreq[nextLeaf])) {
      m.freq[placed] = innerFreq[nextInner];
      m.son[placed] = static_cast<uint16_t>(2 * nextInner);
      ++nextInner;
    } else {
      m.freq[placed] = leafFreq[nextLeaf];
      m.son[placed] = leafSon[nextLeaf];
      ++nextLeaf;
    }
  }
  for (int i = 0; i < T; ++i) {
    const int k = m.son[i];
    m.prnt[k] = static_cast<uint16_t>(i);
    if (k < T) m.prnt[k + 1] = static_cast<uint16_t>(i);
  }
}

// The last node l > c whose frequency is below k, given freq[c + 1] < k. The
// frequencies rise monotonically along the node order (the update keeps them so,
// and freq[T] is a maximal sentinel), so a galloping search finds the same node
// as a step-by-step scan without walking long runs of equal frequencies.
inline int LastBelow(const uint16_t* freq, int c, unsigned k) {
  int lo = c + 1;
  if (!(k > freq[lo + 1])) return lo;
  lo += 1;
  int step = 2;
  int hi;
  for (;;) {
    hi = lo + step;
    if (hi >= T) {
      hi = T;
      break;
    }
    if (!(k > freq[hi])) break;
    lo = hi;
    step <<= 1;
  }
  // freq[lo] < k <= freq[hi]
  while (hi - lo > 1) {
    const int mid = (lo + hi) >> 1;
    if (k > freq[mid])
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

}  // namespace

void StartModel(Model& m) {
  for (int i = 0; i < N_CHAR; ++i) {
    m.freq[i] = 1;
    m.son[i] = static_cast<uint16_t>(i + T);
    m.prnt[i + T] = static_cast<uint16_t>(i);
  }
  for (int i = 0, j = N_CHAR; j <= R; i += 2, ++j) {
    m.freq[j] = static_cast<uint16_t>(m.freq[i] + m.freq[i + 1]);
    m.son[j] = static_cast<uint16_t>(i);
    m.prnt[i] = m.prnt[i + 1] = static_cast<uint16_t>(j);
  }
  m.freq[T] = 0xFFFF;
  m.freq[T + 1] = 0;
  m.freq[T + 2] = 0xFFFF;
  m.prnt[R] = 0;
}

namespace {

struct NoWatch {
  void Exchanged(const Model&, unsigned, unsigned) {}
};

// Counts one more for node c and every node above it, exchanging a node with the
// last one of lower frequency wherever the count breaks the order. The watcher
// hears of every exchange (the two nodes whose subtrees traded places).
template <class Watch = NoWatch>
inline void Climb(Model& m, unsigned c, Watch&& watch = {}) {
  do {
    const unsigned k = ++m.freq[c];
    if (k > m.freq[c + 1]) {
      const int l = LastBelow(m.freq, static_cast<int>(c), k);
      m.freq[c] = m.freq[l];
      m.freq[l] = static_cast<uint16_t>(k);

      const int i = m.son[c];
      m.prnt[i] = static_cast<uint16_t>(l);
      if (i < T) m.prnt[i + 1] = static_cast<uint16_t>(l);

      const int j = m.son[l];
      m.son[l] = static_cast<uint16_t>(i);
      m.prnt[j] = static_cast<uint16_t>(c);
      if (j < T) m.prnt[j + 1] = static_cast<uint16_t>(c);
      m.son[c] = static_cast<uint16_t>(j);
      watch.Exchanged(m, c, static_cast<unsigned>(l));
      c = static_cast<unsigned>(l);
    }
    c = m.prnt[c];
  } while (c != 0);
}

}  // namespace

void UpdateModel(Model& m, int c) {
  if (m.freq[R] == MAX_FREQ) Rebuild(m);
  Climb(m, m.prnt[c + T]);
}

// ---------------------------------------------------------------------------
// Decoding

namespace {

// Bits from a stream in memory, 56 or more at a time in a 64-bit buffer (valid
// bits at the top). Past the end, zero bits.
struct MemoryBits {
  const uint8_t* p;
  const uint8_t* end;
  uint64_t buf = 0;
  int count = 0;

  void Refill() {
    if (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      w = __builtin_bswap64(w);
      buf |= w >> count;
      p += (63 - count) >> 3;
      count |= 56;
    } else {
      while (count <= 56) {
        const uint64_t b = p < end ? *p++ : 0;
        buf |= b << (56 - count);
        count += 8;
      }
    }
  }
  // Enough for the deepest code plus a position (well under 56 bits). Away from
  // the end the refill has no branch on the count: topping up a full buffer
  // adds no byte and rewrites bits with the same values.
  void Prepare() {
    if (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      buf |= __builtin_bswap64(w) >> count;
      p += (63 - count) >> 3;
      count |= 56;
    } else if (count < 56) {
      Refill();
    }
  }
  int Bit() {
    if (count == 0) Refill();
    const int b = static_cast<int>(buf >> 63);
    buf <<= 1;
    --count;
    return b;
  }
  unsigned Take(int n) {  // n <= 16
    if (count < n) Refill();
    const unsigned v = static_cast<unsigned>(buf >> (64 - n));
    buf <<= n;
    count -= n;
    return v;
  }
  void Produced(uint32_t) {}
};

// Bits through the caller's byte source, exactly as the section loader takes
// them: a 16-bit buffer refilled a byte at a time while it holds 8 bits or fewer.
struct SourceBits {
  const ByteSource& src;
  const SymbolHook& hook;
  uint16_t buf = 0;
  uint8_t count = 0;

  void Refill() {
    while (count <= 8) {
      int b = src.next(src.context);
      if (b < 0) b = 0;
      buf = static_cast<uint16_t>(buf | (static_cast<unsigned>(b) << (8 - count)));
      count = static_cast<uint8_t>(count + 8);
    }
  }
  void Prepare() {}
  int Bit() {
    Refill();
    const int b = buf >> 15;
    buf = static_cast<uint16_t>(buf << 1);
    --count;
    return b;
  }
  unsigned Take(int n) {
    unsigned v = 0;
    if (n == 8) {
      Refill();
      v = buf >> 8;
      buf = static_cast<uint16_t>(buf << 8);
      count = static_cast<uint8_t>(count - 8);
      return v;
    }
    for (int k = 0; k < n; ++k) v = (v << 1) | static_cast<unsigned>(Bit());
    return v;
  }
  void Produced(uint32_t n) {
    if (hook.before) hook.before(hook.context, n);
  }
};

// A walk from the root never passes more nodes than the tree has.
using Path = uint16_t[T];

// The update after a walk. The walk noted the nodes it passed, so the update
// climbs the same nodes without following parent links, as far as the first
// exchange; above that the path may have moved, and the climb goes on by parent
// links from the exchanged node. The same counts and exchanges as UpdateModel.
template <class Watch>
inline void CountWalked(Model& m, int c, const Path& path, int depth, Watch&& watch) {
  if (m.freq[R] == MAX_FREQ) {  // the tree is rebuilt: the path is gone
    Rebuild(m);
    watch.Rebuilt(m);
    Climb(m, m.prnt[c + T], watch);
    return;
  }
  for (int i = depth - 1; i >= 0; --i) {
    const unsigned n = path[i];
    const unsigned k = ++m.freq[n];
    if (k > m.freq[n + 1]) {
      --m.freq[n];
      Climb(m, n, watch);
      return;
    }
  }
  ++m.freq[R];  // freq[T] is above any count: the root never moves
}

// One symbol, a bit at a time (the section loader's way of reading).
struct RebuildOnly {
  void Exchanged(const Model&, unsigned, unsigned) {}
  void Rebuilt(const Model&) {}
};

template <class Bits>
inline int DecodeSymbol(Model& m, Bits& bits, Path& path) {
  int depth = 0;
  unsigned node = m.son[R];
  do {
    node += static_cast<unsigned>(bits.Bit());
    path[depth++] = static_cast<uint16_t>(node);
    node = m.son[node];
  } while (node < static_cast<unsigned>(T));
  const int c = static_cast<int>(node) - T;
  CountWalked(m, c, path, depth, RebuildOnly{});
  return c;
}

// The top kLookBits levels of the tree as a table: for each value of the next
// kLookBits bits, the nodes a walk from the root passes until it reaches a leaf
// or the table's last level. Counting alone never changes the shape of the tree;
// an exchange changes it below the two nodes exchanged, so only the entries that
// pass through one of them are walked again.
constexpr int kLookBits = 6;
constexpr unsigned kNoNode = T + 1;  // pads a short entry: never out of order

struct WalkTable {
  uint16_t path[1 << kLookBits][kLookBits];
  uint16_t nextNode[1 << kLookBits];  // son[] of the entry's last node: a leaf, or where to go on
  uint8_t pathDepth[1 << kLookBits];

  // Every entry whose walk passes `node`, at `depth` below the root, along the
  // bits `code`; prefix[0..depth-1] are the nodes from the root's child to it.
  void FillBelow(const Model& m, unsigned node, int depth, unsigned code, uint16_t* prefix) {
    const unsigned next = m.son[node];
    if (next >= static_cast<unsigned>(T) || depth == kLookBits) {
      const unsigned first = code << (kLookBits - depth);
      const unsigned count = 1u << (kLookBits - depth);
      for (int i = depth; i < kLookBits; ++i) prefix[i] = kNoNode;
      for (unsigned e = first; e < first + count; ++e) {
        std::memcpy(path[e], prefix, sizeof path[e]);
        nextNode[e] = static_cast<uint16_t>(next);
        pathDepth[e] = static_cast<uint8_t>(depth);
      }
      return;
    }
    for (unsigned bit = 0; bit < 2; ++bit) {
      prefix[depth] = static_cast<uint16_t>(next + bit);
      FillBelow(m, next + bit, depth + 1, (code << 1) | bit, prefix);
    }
  }
  // Where each node stands within the table's levels: its depth, and the first
  // entry whose walk passes it (kDeep for a node below those levels). A node
  // keeps its place when it is exchanged (its subtree is what moves), so only
  // an exchange within the table's levels moves other nodes in or out of them.
  static constexpr uint8_t kDeep = kLookBits + 1;
  uint8_t nodeDepth[T];
  uint8_t nodeFirst[T];

  void Place(const Model& m, unsigned node, int depth, unsigned first) {
    if (depth <= kLookBits) {
      nodeDepth[node] = static_cast<uint8_t>(depth);
      nodeFirst[node] = static_cast<uint8_t>(first);
    } else if (nodeDepth[node] == kDeep) {
      return;  // and all below it
    } else {
      nodeDepth[node] = kDeep;
    }
    const unsigned next = m.son[node];
    if (next >= static_cast<unsigned>(T)) return;
    const unsigned bit = depth < kLookBits ? 1u << (kLookBits - 1 - depth) : 0;
    Place(m, next, depth + 1, first);
    Place(m, next + 1, depth + 1, first | bit);
  }
  void PlaceBelow(const Model& m, unsigned node) {
    const unsigned next = m.son[node];
    if (next >= static_cast<unsigned>(T)) return;
    const int depth = nodeDepth[node];
    const unsigned bit = depth < kLookBits ? 1u << (kLookBits - 1 - depth) : 0;
    Place(m, next, depth + 1, nodeFirst[node]);
    Place(m, next + 1, depth + 1, nodeFirst[node] | bit);
  }
  void Rebuilt(const Model& m) {
    uint16_t prefix[kLookBits];
    for (unsigned bit = 0; bit < 2; ++bit) {
      prefix[0] = static_cast<uint16_t>(m.son[R] + bit);
      FillBelow(m, m.son[R] + bit, 1, bit, prefix);
    }
    std::memset(nodeDepth, kDeep, sizeof nodeDepth);
    Place(m, R, 0, 0);
  }
  // An exchange of two nodes changes the walks that pass through either of
  // them. Those entries are only marked (depth 0) and walked again when used:
  // while the tree is young, exchanges near the root are many and most of the
  // entries they touch are not read before the next one.
  void Forget(unsigned node) {
    const int depth = nodeDepth[node];
    std::memset(&pathDepth[nodeFirst[node]], 0, size_t(1) << (kLookBits - depth));
  }
  void Exchanged(const Model& m, unsigned a, unsigned b) {
    const int da = nodeDepth[a], db = nodeDepth[b];
    if (da > kLookBits && db > kLookBits) [[likely]]
      return;  // far down the tree: no entry changes
    if (da <= kLookBits) Forget(a);
    if (db <= kLookBits) Forget(b);
    if (da < kLookBits || db < kLookBits) {
      PlaceBelow(m, a);
      PlaceBelow(m, b);
    }
  }
  // Walks entry e again.
  void Walk(const Model& m, unsigned e) {
    uint16_t* p = path[e];
    unsigned node = m.son[R];
    int d = 0;
    do {
      node += (e >> (kLookBits - 1 - d)) & 1u;
      p[d++] = static_cast<uint16_t>(node);
      node = m.son[node];
    } while (node < static_cast<unsigned>(T) && d < kLookBits);
    for (int i = d; i < kLookBits; ++i) p[i] = kNoNode;
    nextNode[e] = static_cast<uint16_t>(node);
    pathDepth[e] = static_cast<uint8_t>(d);
  }
};

// Which of an entry's nodes would the climb find out of order (one more count
// for node n above freq[n + 1])? Each test reads counts no lower node of the path
// changes (a node's neighbour above is never below it in the tree), so all are
// made at once; bit i stands for node p[i]. A node's two counts come in one
// load of 32 bits.
inline uint32_t CountPair(const Model& m, unsigned n) {
  uint32_t pair;
  std::memcpy(&pair, &m.freq[n], 4);
  if constexpr (std::endian::native == std::endian::big) pair = (pair >> 16) | (pair << 16);
  return pair;  // freq[n] in the low half
}

inline unsigned OutOfOrder(const Model& m, const uint16_t* p) {
  static_assert(kLookBits == 6);
#if defined(__SSE2__)
  const __m128i upper =
      _mm_set_epi32(static_cast<int>(CountPair(m, p[3])), static_cast<int>(CountPair(m, p[2])),
                    static_cast<int>(CountPair(m, p[1])), static_cast<int>(CountPair(m, p[0])));
  const __m128i lower =
      _mm_set_epi32(0xFFFF << 16, 0xFFFF << 16,  // never out of order
                    static_cast<int>(CountPair(m, p[5])), static_cast<int>(CountPair(m, p[4])));
  const __m128i mask = _mm_set1_epi32(0xFFFF);
  const __m128i one = _mm_set1_epi32(1);
  const auto test = [&](__m128i pairs) {
    const __m128i next = _mm_srli_epi32(pairs, 16);
    const __m128i counted = _mm_add_epi32(_mm_and_si128(pairs, mask), one);
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(counted, next))));
  };
  return test(upper) | test(lower) << 4;
#else
  unsigned out = 0;
  for (int i = 0; i < kLookBits; ++i) {
    const uint32_t pair = CountPair(m, p[i]);
    out |= static_cast<unsigned>((pair & 0xFFFF) + 1u > (pair >> 16)) << i;
  }
  return out;
#endif
}

// The rest of a symbol whose entry did not end on a leaf, or was walked before
// the update that rebuilt the tree: the bits below the table one at a time,
// and the update along the whole path.
[[gnu::noinline]] int DecodeBelow(Model& m, MemoryBits& bits, WalkTable& table, unsigned e) {
  Path path;
  std::memcpy(path, table.path[e], sizeof table.path[e]);
  int walked = table.pathDepth[e];
  unsigned node = table.nextNode[e];
  while (node < static_cast<unsigned>(T)) {
    node += static_cast<unsigned>(bits.Bit());
    path[walked++] = static_cast<uint16_t>(node);
    node = m.son[node];
  }
  const int c = static_cast<int>(node) - T;
  CountWalked(m, c, path, walked, table);
  return c;
}

[[gnu::noinline]] void WalkAgain(const Model& m, WalkTable& table, unsigned e) {
  table.Walk(m, e);
}

// One symbol from a stream in memory: the table takes up to kLookBits levels at
// once, the bits below them are walked one at a time.
[[gnu::always_inline]] inline int DecodeSymbol(Model& m, MemoryBits& bits, WalkTable& table) {
  bits.Prepare();
  const unsigned e = static_cast<unsigned>(bits.buf >> (64 - kLookBits));
  if (table.pathDepth[e] == 0) [[unlikely]]
    WalkAgain(m, table, e);
  const int depth = table.pathDepth[e];
  const unsigned node = table.nextNode[e];
  bits.buf <<= depth;
  bits.count -= depth;
  if (node < static_cast<unsigned>(T) || m.freq[R] == MAX_FREQ) [[unlikely]]
    return DecodeBelow(m, bits, table, e);
  // A leaf within the table, the usual case; the climb's first exchange, if
  // any, is at the deepest node out of order.
  const int c = static_cast<int>(node) - T;
  const uint16_t* p = table.path[e];
  const unsigned out = OutOfOrder(m, p);
  if (out == 0) [[likely]] {
    for (int i = 0; i < kLookBits; ++i) ++m.freq[p[i]];
    m.freq[kNoNode] = 0;
    ++m.freq[R];
    return c;
  }
  const int first = 31 - __builtin_clz(out);
  for (int i = depth - 1; i > first; --i) ++m.freq[p[i]];
  Climb(m, p[first], table);
  return c;
}

// The position of a match: eight bits pick the upper six and how many more follow.
template <class Bits>
inline unsigned DecodePosition(Bits& bits) {
  unsigned b = bits.Take(8);
  const unsigned upper = kPos.d_code[b];
  const int more = kPos.d_len[b] - 2;
  b = (b << more) | bits.Take(more);
  return (upper << 6) | (b & 63);
}

// The decoder of the section loader: the ring of the format and the caller's
// buffer, one symbol after another with the caller's hook before each.
void DecodeThroughRing(SourceBits& bits, uint8_t* out, size_t length) {
  Model m;
  StartModel(m);
  Path path;
  uint8_t ring[N];
  std::memset(ring, ' ', kRingStart);
  std::memset(ring + kRingStart, 0, N - kRingStart);
  unsigned r = kRingStart;
  size_t count = 0;
  while (count < length) {
    bits.Produced(static_cast<uint32_t>(count));
    const int c = DecodeSymbol(m, bits, path);
    if (c < 256) {
      out[count++] = static_cast<uint8_t>(c);
      ring[r] = static_cast<uint8_t>(c);
      r = (r + 1) & (N - 1);
      continue;
    }
    unsigned s = (r - DecodePosition(bits) - 1) & (N - 1);
    size_t n = static_cast<size_t>(c - (255 - THRESHOLD));
    if (n > length - count) n = length - count;  // a corrupt stream stops at L
    for (size_t k = 0; k < n; ++k) {
      const uint8_t byte = ring[s];
      s = (s + 1) & (N - 1);
      out[count++] = byte;
      ring[r] = byte;
      r = (r + 1) & (N - 1);
    }
  }
}

// The decoder for streams in memory: output goes into a linear window (the last
// N bytes, then a block of new ones), handed on a block at a time. A match reads
// straight behind the write position, with no wrap of a ring.
//
// Before the first byte the window holds what the ring holds at the start, in
// the order a match reaches it: N - kRingStart zeros (the oldest), then spaces.
constexpr size_t kBlock = 1 << 16;
constexpr size_t kSlack = 64;  // a match may copy 8 bytes at a time past its end

struct Decoder {
  Model model;
  WalkTable table;
  uint8_t window[N + kBlock + kSlack];
};

void DecodeInBlocks(MemoryBits bits, size_t length, const BlockSink& sink) {
  std::unique_ptr<Decoder> d(new Decoder);
  Model& m = d->model;
  StartModel(m);
  d->table.Rebuilt(m);
  uint8_t* const base = d->window;
  std::memset(base, 0, N - kRingStart);
  std::memset(base + (N - kRingStart), ' ', kRingStart);
  uint8_t* at = base + N;
  uint8_t* const blockEnd = base + N + kBlock;
  size_t left = length;
  while (left > 0) {
    if (at >= blockEnd) {
      sink.put(sink.context, base + N, static_cast<size_t>(at - (base + N)));
      std::memmove(base, at - N, N);
      at = base + N;
    }
    const int c = DecodeSymbol(m, bits, d->table);
    // A literal and a short match far enough back take the same steps, with no
    // branch between them: a literal reads no position bits and writes itself
    // as a match of one byte would. The 16 bytes written may run past the match;
    // the bytes after it are written again before anything reads them.
    const bool match = c >= 256;
    if (bits.count < 16) bits.Refill();
    const unsigned b = static_cast<unsigned>(bits.buf >> 56);
    const int positionBits = kPos.d_len[b] + 6;
    const unsigned position = (static_cast<unsigned>(kPos.d_code[b]) << 6) |
                              (static_cast<unsigned>(bits.buf >> (64 - positionBits)) & 63);
    const int taken = positionBits & -static_cast<int>(match);
    bits.buf <<= taken;
    bits.count -= taken;
    // Chosen by a mask, not a condition, which the compiler would make a branch.
    const size_t matchMask = size_t(0) - match;
    const size_t distance = 16 + ((static_cast<size_t>(position) + 1 - 16) & matchMask);
    // A corrupt stream stops at the stated length.
    const size_t n = std::min(1 + ((static_cast<size_t>(c) - (256 - THRESHOLD)) & matchMask), left);
    const uint8_t* from = at - distance;
    if (n <= 16 && distance >= 16) [[likely]] {
      uint64_t w0, w1;
      std::memcpy(&w0, from, 8);
      std::memcpy(&w1, from + 8, 8);
      if (!match) w0 = static_cast<uint64_t>(c);
      std::memcpy(at, &w0, 8);
      std::memcpy(at + 8, &w1, 8);
    } else if (distance >= 8) {
      for (size_t k = 0; k < n; k += 8) std::memcpy(at + k, from + k, 8);
    } else {
      for (size_t k = 0; k < n; ++k) at[k] = from[k];
    }
    at += n;
    left -= n;
  }
  if (at > base + N) sink.put(sink.context, base + N, static_cast<size_t>(at - (base + N)));
}

}  // namespace

void Decode(const ByteSource& source, uint8_t* out, uint32_t length, const SymbolHook& hook) {
  SourceBits bits{source, hook};
  DecodeThroughRing(bits, out, length);
}

void Decode(const uint8_t* stream, size_t streamSize, const BlockSink& sink, size_t length) {
  DecodeInBlocks(MemoryBits{stream, stream + streamSize}, length, sink);
}

void Decode(const uint8_t* stream, size_t streamSize, uint8_t* out, size_t length) {
  struct Into {
    uint8_t* p;
    static void Put(void* self, const uint8_t* bytes, size_t n) {
      Into& into = *static_cast<Into*>(self);
      std::memcpy(into.p, bytes, n);
      into.p += n;
    }
  } into{out};
  Decode(stream, streamSize, BlockSink{Into::Put, &into}, length);
}

// ---------------------------------------------------------------------------
// Encoding

namespace {

// Bits into bytes, most significant first, stored four bytes at a time.
struct BitWriter {
  std::vector<uint8_t> out;  // the bytes written are out[0, used)
  size_t used = 0;
  uint64_t acc = 0;
  int count = 0;  // bits waiting in the low end of acc, fewer than 32

  explicit BitWriter(size_t expected) : out(expected + 8) {}

  void Put(uint32_t code, int len) {  // len <= 32
    acc = (acc << len) | code;
    count += len;
    if (count >= 32) {
      count -= 32;
      if (out.size() - used < 4) out.resize(out.size() * 2);
      const uint32_t word = __builtin_bswap32(static_cast<uint32_t>(acc >> count));
      std::memcpy(out.data() + used, &word, 4);
      used += 4;
    }
  }
  // The last bits, padded with zeros to a whole byte.
  std::vector<uint8_t> Finish() {
    out.resize(used + 4);
    for (; count > 0; count -= 8)
      out[used++] = static_cast<uint8_t>(count >= 8 ? acc >> (count - 8) : acc << (8 - count));
    count = 0;
    out.resize(used);
    return std::move(out);
  }
};

struct Coder {
  Model m;
  BitWriter w;

  explicit Coder(size_t expected) : w(expected) { StartModel(m); }

  void Symbol(int c) {
    // The code is the path from the root; collect it from the leaf upward.
    uint32_t code = 0;
    int len = 0;
    unsigned k = m.prnt[c + T];
    do {
      code |= (k & 1u) << len;
      ++len;
      k = m.prnt[k];
    } while (k != static_cast<unsigned>(R));
    w.Put(code, len);
    UpdateModel(m, c);
  }
  void Position(unsigned p) {
    const unsigned upper = p >> 6;
    const int len = kPos.p_len[upper];
    w.Put((static_cast<uint32_t>(kPos.p_code[upper] >> (8 - len)) << 6) | (p & 63), len + 6);
  }
  void Literal(uint8_t b) { Symbol(b); }
  void Match(int len, int dist) {
    Symbol(255 - THRESHOLD + len);
    Position(static_cast<unsigned>(dist - 1));
  }
};

// Match search over a linear buffer: F spaces (what the ring holds before the
// first byte, as far as any match can reach) followed by the data, with zero
// padding so that comparisons may read 8 bytes at a time.
constexpr int kPad = F;
constexpr int kHashBits = 15;

// Each position's link to the previous one of equal hash. Twice the window, so
// that positions inserted ahead of the search never take the place of a link
// still inside it: every chain leads back.
constexpr int kLinks = 2 * N;

// The heads and links of a set of hash chains, emptied for each text.
struct ChainTables {
  std::vector<int32_t> head;
  std::vector<int32_t> prev;

  void Reset() {
    head.assign(size_t(1) << kHashBits, -N - 1);
    prev.assign(kLinks, -N - 1);
  }
};

struct MatchFinder {
  std::vector<uint8_t> buf;
  int32_t end;  // one past the last data byte in buf
  std::vector<int32_t>& head;
  std::vector<int32_t>& prev;
  int maxChain;
  int maxDist;

  MatchFinder(const uint8_t* data, size_t size, ChainTables& tables, int chain, int dist)
      : buf(kPad + size + 16, 0),
        end(static_cast<int32_t>(kPad + size)),
        head(tables.head),
        prev(tables.prev),
        maxChain(chain),
        maxDist(dist) {
    tables.Reset();
    std::memset(buf.data(), ' ', kPad);
    if (size) std::memcpy(buf.data() + kPad, data, size);
  }

  // Of the first three bytes: one load of four, the fourth shifted out.
  static unsigned Hash(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return ((v << 8) * 2654435761u) >> (32 - kHashBits);
  }

  void Insert(int32_t pos) {
    if (pos + 2 >= end) return;
    const unsigned h = Hash(&buf[pos]);
    prev[static_cast<size_t>(pos & (kLinks - 1))] = head[h];
    head[h] = pos;
  }

  static int CommonLength(const uint8_t* a, const uint8_t* b, int limit) {
    int n = 0;
    while (n + 8 <= limit) {
      uint64_t x, y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
      n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
  }

  // The longest match at pos (the nearest of equal ones); length 0 when none.
  void Find(int32_t pos, int& bestLen, int& bestDist) const {
    bestLen = 0;
    bestDist = 0;
    const int limit = std::min<int32_t>(F, end - pos);
    if (limit <= THRESHOLD) return;
    const uint8_t* here = &buf[pos];
    const int32_t oldest = pos - maxDist;
    int32_t cand = head[Hash(here)];
    int chain = maxChain;
    while (cand >= oldest && cand >= 0 && chain-- > 0) {
      const uint8_t* there = &buf[cand];
      if (there[bestLen] == here[bestLen] && there[0] == here[0]) {
        const int len = CommonLength(here, there, limit);
        if (len > bestLen) {
          bestLen = len;
          bestDist = pos - cand;
          if (len == limit) break;
        }
      }
      cand = prev[static_cast<size_t>(cand & (kLinks - 1))];
    }
    if (bestLen <= THRESHOLD) bestLen = 0;
  }
};

}  // namespace

namespace {

// The parse: for a block of positions at a time, the cheapest way through it in
// bits, literals and matches priced with the code lengths the adaptive model has
// at the start of the block. The model moves on as the block is coded, so the
// prices are a close estimate, fresh for every block.
constexpr int kParseBlock = 1024;
constexpr int kParseChain = 64;
// A match as long as matches go is taken as it stands: the positions inside it
// are not searched. (Stopping the search at shorter matches loses much on very
// repetitive texts, where a longer match often starts inside one.)
constexpr int kTakeAsItStands = F;

struct Prices {
  uint8_t symbol[N_CHAR];  // bits of each symbol's code

  // A parent comes after its children in the node order, so one walk down from
  // the root gives every node its depth.
  void Take(const Model& m) {
    uint8_t depth[T];
    depth[R] = 0;
    for (int k = R - 1; k >= 0; --k) depth[k] = static_cast<uint8_t>(depth[m.prnt[k]] + 1);
    for (int c = 0; c < N_CHAR; ++c) symbol[c] = depth[m.prnt[c + T]];
  }
  int Literal(uint8_t b) const { return symbol[b]; }
  int Length(int len) const { return symbol[255 - THRESHOLD + len]; }
  static int Position(int dist) { return kPos.p_len[static_cast<unsigned>(dist - 1) >> 6] + 6; }
};

// The matches of a block's positions, one list after another: for each match
// length the nearest distance that reaches it (a walk along the hash chain from
// the nearest candidate notes each one longer than all before), so a position
// has at most F - THRESHOLD of them.
struct BlockMatches {
  std::vector<uint32_t> first;  // first[i]: where position i's matches start
  // Room for the most a block can have, left uninitialised (new T[] rather
  // than make_unique_for_overwrite, which emscripten's library lacks): a short
  // text touches only the little it uses.
  std::unique_ptr<uint16_t[]> len;
  std::unique_ptr<uint16_t[]> dist;
  uint32_t count = 0;

  explicit BlockMatches(int positions)
      : first(static_cast<size_t>(positions) + 1),
        len(new uint16_t[static_cast<size_t>(positions) * (F - THRESHOLD)]),
        dist(new uint16_t[static_cast<size_t>(positions) * (F - THRESHOLD)]) {}
  uint16_t Longest() const { return len[count - 1]; }

  // Forgets the first n positions: the rest move to the front.
  void DropFront(int n, int positions) {
    const uint32_t o = first[static_cast<size_t>(n)];
    std::memmove(len.get(), len.get() + o, (count - o) * sizeof len[0]);
    std::memmove(dist.get(), dist.get() + o, (count - o) * sizeof dist[0]);
    for (int i = n; i <= positions; ++i)
      first[static_cast<size_t>(i - n)] = first[static_cast<size_t>(i)] - o;
    count -= o;
  }
};

// A second set of chains for the parse, of positions with equal four first
// bytes (by hash): past the nearest three-byte match, the search walks these
// and meets no candidate that agrees in three bytes only.
struct LongChains {
  std::vector<int32_t>& head;
  std::vector<int32_t>& prev;

  explicit LongChains(ChainTables& tables) : head(tables.head), prev(tables.prev) {
    tables.Reset();
  }

  static unsigned Hash(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2246822519u) >> (32 - kHashBits);
  }
  // Returns the previous position of the same hash.
  int32_t Insert(const uint8_t* buf, int32_t pos) {
    int32_t& h = head[Hash(buf + pos)];
    const int32_t cand = h;
    prev[static_cast<size_t>(pos & (kLinks - 1))] = cand;
    h = pos;
    return cand;
  }
  int32_t Next(int32_t cand) const { return prev[static_cast<size_t>(cand & (kLinks - 1))]; }
};

void InsertBoth(MatchFinder& mf, LongChains& lc, int32_t pos) {
  if (pos + 2 >= mf.end) return;
  mf.Insert(pos);
  lc.Insert(mf.buf.data(), pos);
}

// Adds the matches at pos to the list and pos to both sets of chains; returns
// how many matches it found.
int FindAll(MatchFinder& mf, LongChains& lc, int32_t pos, BlockMatches& out) {
  const int limit = std::min<int32_t>(F, mf.end - pos);
  if (limit <= THRESHOLD) return 0;  // nothing to insert either
  const uint8_t* here = &mf.buf[static_cast<size_t>(pos)];
  int32_t& head = mf.head[MatchFinder::Hash(here)];
  int32_t cand = head;
  mf.prev[static_cast<size_t>(pos & (kLinks - 1))] = cand;
  head = pos;
  int32_t cand4 = lc.Insert(mf.buf.data(), pos);
  // Every position in the chains is at least 0, the empty links far below.
  const int32_t oldest = pos - mf.maxDist;
  const uint32_t start = out.count;
  int best = THRESHOLD;
  auto note = [&](int len, int32_t from) {
    best = len;
    out.len[out.count] = static_cast<uint16_t>(len);
    out.dist[out.count] = static_cast<uint16_t>(pos - from);
    ++out.count;
  };
  // The nearest match of three bytes or more: the first candidate that agrees
  // in three bytes (the others share only the hash).
  for (int chain = mf.maxChain; cand >= oldest && chain > 0; --chain) {
    const uint8_t* there = &mf.buf[static_cast<size_t>(cand)];
    if (there[0] == here[0] && there[1] == here[1] && there[2] == here[2]) {
      note(MatchFinder::CommonLength(here, there, limit), cand);
      break;
    }
    cand = mf.prev[static_cast<size_t>(cand & (kLinks - 1))];
  }
  if (best == THRESHOLD || best == limit) return static_cast<int>(out.count - start);
  // Longer ones, farther away.
  for (int chain = mf.maxChain; cand4 >= oldest && chain > 0; --chain) {
    const uint8_t* there = &mf.buf[static_cast<size_t>(cand4)];
    if (there[best] == here[best] && there[0] == here[0]) {
      const int len = MatchFinder::CommonLength(here, there, limit);
      if (len > best) {
        note(len, cand4);
        if (len == limit) break;
      }
    }
    cand4 = lc.Next(cand4);
  }
  return static_cast<int>(out.count - start);
}

// The cheapest way through a block's positions at the given prices; every
// position's matches are found beforehand. For each position, the bits from the
// block's start and the step that reaches it (len << 16 | dist; len 1 for a
// literal). Most matches are short, so a plain loop over their lengths beats
// a vectorised one.
struct Parse {
  std::vector<int32_t> cost;
  std::vector<uint32_t> step;
  std::vector<uint32_t> chosen;  // the cheapest steps, back to front

  explicit Parse(int positions) : cost(static_cast<size_t>(positions) + 1), step(cost.size()) {}

  void Run(const Prices& prices, const uint8_t* bytes, int parseLen, const BlockMatches& m) {
    int32_t lengthBits[F + 1];
    for (int len = THRESHOLD + 1; len <= F; ++len) lengthBits[len] = prices.Length(len);
    cost[0] = 0;
    for (int i = 1; i <= parseLen; ++i) cost[static_cast<size_t>(i)] = INT32_MAX / 2;
    for (int i = 0; i < parseLen; ++i) {
      const int32_t here = cost[static_cast<size_t>(i)];
      int32_t* to = &cost[static_cast<size_t>(i)];
      uint32_t* how = &step[static_cast<size_t>(i)];
      const int32_t lit = here + prices.Literal(bytes[i]);
      if (lit < to[1]) {
        to[1] = lit;
        how[1] = 1u << 16;
      }
      // Matches found near the end may reach past it.
      const int room = parseLen - i;
      int shortest = THRESHOLD + 1;
      for (uint32_t k = m.first[static_cast<size_t>(i)];
           k < m.first[static_cast<size_t>(i) + 1] && shortest <= room; ++k) {
        const int dist = m.dist[k];
        const int longest = std::min<int>(m.len[k], room);
        const int32_t base = here + Prices::Position(dist);
        for (int len = shortest; len <= longest; ++len) {
          const int32_t c = base + lengthBits[len];
          if (c < to[len]) {
            to[len] = c;
            how[len] = static_cast<uint32_t>(len << 16 | dist);
          }
        }
        shortest = longest + 1;
      }
    }
    chosen.clear();
    for (int i = parseLen; i > 0; i -= static_cast<int>(step[static_cast<size_t>(i)] >> 16))
      chosen.push_back(step[static_cast<size_t>(i)]);
  }
};

// What the parse works in besides the text: two sets of chains, the block's
// matches and its costs.
struct Workspace {
  ChainTables three;
  ChainTables four;
  BlockMatches matches{kParseBlock + F};
  Parse parse{kParseBlock + F};
};

}  // namespace

std::vector<uint8_t> Encode(const uint8_t* data, size_t size) {
  Coder coder(size / 2);  // lesson texts come to less than half
  // The tables are kept from one call to the next on each thread: a lesson
  // compiler encodes many sections in a row, and tables this size, freed and
  // taken anew, come back from the system as fresh pages every time.
  static thread_local Workspace ws;
  MatchFinder mf(data, size, ws.three, kParseChain, N);
  LongChains lc(ws.four);
  for (int32_t i = 0; i < kPad; ++i) InsertBoth(mf, lc, i);

  // A block's parse runs F positions past its end, so that a match may cross
  // it; the steps that start inside the block are coded, the rest parsed again
  // (their matches kept).
  BlockMatches& matches = ws.matches;
  matches.count = 0;
  Parse& parse = ws.parse;
  Prices prices;
  int32_t searched = kPad;  // positions before this have their matches
  int skip = 0;             // positions left inside a match taken as it stands
  for (int32_t start = kPad; start < mf.end;) {
    const int blockLen = static_cast<int>(std::min<int32_t>(kParseBlock, mf.end - start));
    const int parseLen = static_cast<int>(std::min<int32_t>(blockLen + F, mf.end - start));
    for (int32_t pos = searched; pos < start + parseLen; ++pos) {
      matches.first[static_cast<size_t>(pos - start)] = matches.count;
      if (skip > 0) {
        --skip;
        InsertBoth(mf, lc, pos);
      } else if (FindAll(mf, lc, pos, matches) > 0 && matches.Longest() >= kTakeAsItStands) {
        skip = matches.Longest() - 1;
      }
    }
    searched = start + parseLen;
    matches.first[static_cast<size_t>(parseLen)] = matches.count;
    prices.Take(coder.m);
    parse.Run(prices, &mf.buf[static_cast<size_t>(start)], parseLen, matches);
    int32_t pos = start;
    for (auto it = parse.chosen.rbegin(); it != parse.chosen.rend() && pos < start + blockLen;
         ++it) {
      const int len = static_cast<int>(*it >> 16);
      if (len == 1) {
        coder.Literal(mf.buf[static_cast<size_t>(pos)]);
      } else {
        coder.Match(len, static_cast<int>(*it & 0xFFFF));
      }
      pos += len;
    }
    matches.DropFront(pos - start, parseLen);
    start = pos;
  }
  return coder.w.Finish();
}

std::vector<uint8_t> EncodeGreedyReference(const uint8_t* data, size_t size) {
  Coder coder(size / 2);
  // An unbounded chain makes the search exhaustive: every match of three or more
  // bytes shares the hash of its first three.
  ChainTables tables;
  MatchFinder mf(data, size, tables, 1 << 30, N - F);
  for (int32_t i = 0; i < kPad; ++i) mf.Insert(i);
  int32_t pos = kPad;
  while (pos < mf.end) {
    int len, dist;
    mf.Find(pos, len, dist);
    if (len == 0) {
      coder.Literal(mf.buf[pos]);
      mf.Insert(pos);
      ++pos;
      continue;
    }
    coder.Match(len, dist);
    for (int k = 0; k < len; ++k) mf.Insert(pos + k);
    pos += len;
  }
  return coder.w.Finish();
}

}  // namespace lzhuf
