// The LZHUF coder: facts of the published method, hand-made streams, round trips
// and streams read by another LZHUF reader (lhasa).
#include "lessondata/lzhuf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/lzhuf_previous.h"

using Bytes = std::vector<uint8_t>;

namespace {

Bytes FromString(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Bytes DecodeAll(const Bytes& stream, size_t length) {
  Bytes out(length);
  lzhuf::Decode(stream.data(), stream.size(), out.data(), length);
  return out;
}

// Writes symbol sequences by hand, following the same adaptive model, so the
// decoder can be fed streams the encoder would never choose.
struct HandStream {
  lzhuf::Model m;
  Bytes out;
  uint32_t acc = 0;
  int bits = 0;
  HandStream() { lzhuf::StartModel(m); }
  void Bit(int b) {
    acc = (acc << 1) | static_cast<uint32_t>(b);
    if (++bits == 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc = 0;
      bits = 0;
    }
  }
  void Symbol(int c) {
    std::vector<int> path;
    for (unsigned k = m.prnt[c + lzhuf::T]; k != lzhuf::R; k = m.prnt[k]) path.push_back(k & 1);
    for (auto it = path.rbegin(); it != path.rend(); ++it) Bit(*it);
    lzhuf::UpdateModel(m, c);
  }
  void Literal(uint8_t b) { Symbol(b); }
  // Position p (0-4095), coded as the classic table gives it: upper six bits
  // by a prefix code of 3 to 8 bits, then the lower six bits.
  void Match(int len, int p) {
    Symbol(253 + len);
    const int upper = p >> 6;
    int codeLen, code;
    if (upper < 1) {
      codeLen = 3;
      code = 0;
    } else if (upper < 4) {
      codeLen = 4;
      code = 0x2 + (upper - 1);
    } else if (upper < 12) {
      codeLen = 5;
      code = 0x0A + (upper - 4);
    } else if (upper < 24) {
      codeLen = 6;
      code = 0x24 + (upper - 12);
    } else if (upper < 48) {
      codeLen = 7;
      code = 0x60 + (upper - 24);
    } else {
      codeLen = 8;
      code = 0xF0 + (upper - 48);
    }
    for (int i = codeLen - 1; i >= 0; --i) Bit((code >> i) & 1);
    for (int i = 5; i >= 0; --i) Bit((p >> i) & 1);
  }
  Bytes Finish() {
    while (bits) Bit(0);
    return out;
  }
};

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

int CodeLength(const lzhuf::Model& m, int c) {
  int n = 0;
  for (unsigned k = m.prnt[c + lzhuf::T]; k != lzhuf::R; k = m.prnt[k]) ++n;
  return n;
}

}  // namespace

TEST(Lzhuf, InitialTreeGivesNineAndEightBitCodes) {
  lzhuf::Model m;
  lzhuf::StartModel(m);
  for (int c = 0; c < lzhuf::N_CHAR; ++c) EXPECT_EQ(CodeLength(m, c), c < 116 ? 9 : 8) << c;
}

TEST(Lzhuf, SingleLetterIsE680) {
  EXPECT_EQ(lzhuf::Encode(reinterpret_cast<const uint8_t*>("A"), 1), (Bytes{0xE6, 0x80}));
  EXPECT_EQ(DecodeAll({0xE6, 0x80}, 1), FromString("A"));
  // Missing bytes are zero bits: without its second byte the ninth bit of the
  // code reads as 0, which is the code of "@".
  EXPECT_EQ(DecodeAll({0xE6}, 1), FromString("@"));
}

TEST(Lzhuf, RebuildComesAtTheStartOfTheUpdateThatFindsTheRootFull) {
  lzhuf::Model m;
  lzhuf::StartModel(m);
  // The root counts every update on top of its 314 starting leaves.
  for (int i = 0; i < 0x8000 - lzhuf::N_CHAR; ++i) lzhuf::UpdateModel(m, i % 7);
  ASSERT_EQ(m.freq[lzhuf::R], 0x8000);
  lzhuf::UpdateModel(m, 0);
  // Halving rounds up: seven symbols of (32454/7 + 1) each plus 307 ones.
  unsigned leaves = 0;
  for (int i = 0; i < lzhuf::T; ++i)
    if (m.son[i] >= lzhuf::T) leaves += m.freq[i];
  EXPECT_EQ(m.freq[lzhuf::R], leaves);
  EXPECT_LT(m.freq[lzhuf::R], 0x4000 + lzhuf::N_CHAR);
  // Frequencies stay in node order and every parent link points back.
  for (int i = 0; i < lzhuf::T - 1; ++i) EXPECT_LE(m.freq[i], m.freq[i + 1]) << i;
  for (int i = 0; i < lzhuf::T; ++i) {
    const int s = m.son[i];
    EXPECT_EQ(m.prnt[s], i);
    if (s < lzhuf::T) {
      EXPECT_EQ(m.prnt[s + 1], i);
    }
  }
}

TEST(Lzhuf, HandMadeStreamsDecode) {
  struct Case {
    const char* what;
    void (*write)(HandStream&);
    std::string expected;
  };
  const Case cases[] = {
      {"overlapping match repeats the last byte",
       [](HandStream& h) {
         h.Literal('x');
         h.Match(60, 0);
       },
       std::string(61, 'x')},
      {"a match into the ring's spaces",
       [](HandStream& h) {
         h.Literal('a');
         h.Match(5, 3000);
         h.Literal('b');
       },
       "a     b"},
      {"a match whose source wraps from 4095 to 0",
       [](HandStream& h) {
         for (int i = 0; i < 65; ++i) h.Literal(static_cast<uint8_t>('A' + i % 26));
         h.Match(10, 9);  // ring 4091..4095, 0..4: bytes 55..64
       },
       [] {
         std::string s;
         for (int i = 0; i < 65; ++i) s += static_cast<char>('A' + i % 26);
         return s + s.substr(55, 10);
       }()},
      {"the farthest position reaches a byte 4096 back",
       [](HandStream& h) {
         for (int i = 0; i < 4096; ++i) h.Literal(static_cast<uint8_t>(i * 7 + i / 256));
         h.Match(3, 4095);
       },
       [] {
         std::string s;
         for (int i = 0; i < 4096; ++i) s += static_cast<char>(i * 7 + i / 256);
         return s + s.substr(0, 3);
       }()},
  };
  for (const Case& c : cases) {
    HandStream h;
    c.write(h);
    const Bytes stream = h.Finish();
    EXPECT_EQ(DecodeAll(stream, c.expected.size()), FromString(c.expected)) << c.what;
  }
}

TEST(Lzhuf, OutputStopsAtTheStatedLengthEvenInsideAMatch) {
  HandStream h;
  h.Literal('x');
  h.Match(60, 0);
  const Bytes stream = h.Finish();
  Bytes out(40, 0xEE);
  lzhuf::Decode(stream.data(), stream.size(), out.data(), 30);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 30), Bytes(30, 'x'));
  EXPECT_EQ(Bytes(out.begin() + 30, out.end()), Bytes(10, 0xEE)) << "wrote past the length";
}

TEST(Lzhuf, CorruptStreamsNeverWritePastTheLength) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const Bytes junk = RandomBytes(seed * 13, seed);
    const size_t length = 500 + seed * 37;
    Bytes out(length + 64, 0xA5);
    lzhuf::Decode(junk.data(), junk.size(), out.data(), length);
    for (size_t i = length; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "seed " << seed;
  }
}

TEST(Lzhuf, RoundTrips) {
  struct Case {
    const char* what;
    Bytes data;
  };
  Bytes runs;
  for (int i = 0; i < 20000; ++i)
    runs.push_back(static_cast<uint8_t>((i / 700) % 3 ? 'z' : i % 251));
  Bytes periodic;
  const Bytes block = RandomBytes(4096, 7);
  for (int k = 0; k < 3; ++k) periodic.insert(periodic.end(), block.begin(), block.end());
  Bytes shortRepeat = RandomBytes(100, 9);
  shortRepeat.insert(shortRepeat.end(), shortRepeat.begin(), shortRepeat.end());
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {0x00}},
      {"spaces only", Bytes(5000, ' ')},
      {"exactly 4096 bytes", RandomBytes(4096, 3)},
      {"random, past several rebuilds", RandomBytes(150000, 5)},
      {"runs and literals", runs},
      {"a block repeated 4096 bytes later", periodic},
      {"a repeat whose source wraps the ring", shortRepeat},
  };
  for (const Case& c : cases) {
    const Bytes stream = lzhuf::Encode(c.data.data(), c.data.size());
    EXPECT_EQ(DecodeAll(stream, c.data.size()), c.data) << c.what;
    const Bytes ref = lzhuf::EncodeGreedyReference(c.data.data(), c.data.size());
    EXPECT_EQ(DecodeAll(ref, c.data.size()), c.data) << c.what << " (reference parse)";
  }
}

TEST(Lzhuf, BytesAfterTheStreamDoNotChangeTheResult) {
  const Bytes data = RandomBytes(3000, 11);
  Bytes stream = lzhuf::Encode(data.data(), data.size());
  Bytes followed = stream;
  for (int i = 0; i < 16; ++i) followed.push_back(static_cast<uint8_t>(0xFF - i));
  EXPECT_EQ(DecodeAll(followed, data.size()), data);
}

TEST(Lzhuf, ByteSourceAndMemoryDecodeAgree) {
  const Bytes data = RandomBytes(70000, 12);
  const Bytes stream = lzhuf::Encode(data.data(), data.size());
  struct Feed {
    const Bytes* s;
    size_t at = 0;
    std::vector<uint32_t> produced;
  } feed{&stream, 0, {}};
  lzhuf::ByteSource src{[](void* ctx) -> int {
                          auto* f = static_cast<Feed*>(ctx);
                          return f->at < f->s->size() ? (*f->s)[f->at++] : -1;
                        },
                        &feed};
  lzhuf::SymbolHook hook{
      [](void* ctx, uint32_t n) { static_cast<Feed*>(ctx)->produced.push_back(n); }, &feed};
  Bytes out(data.size());
  lzhuf::Decode(src, out.data(), static_cast<uint32_t>(out.size()), hook);
  EXPECT_EQ(out, data);
  ASSERT_FALSE(feed.produced.empty());
  EXPECT_EQ(feed.produced.front(), 0u);
  EXPECT_LT(feed.produced.back(), data.size());
  // The reader takes at most two bytes beyond the stream.
  EXPECT_LE(feed.at, stream.size() + 2);
}

// The table-driven decoder against the plain one it replaced: the same bytes for
// real streams and for junk, long enough for rebuilds, exchanges near the root and
// matches that reach 4096 back or overlap the bytes they write.
TEST(Lzhuf, AgreesWithThePreviousDecoder) {
  Bytes periodic = RandomBytes(4096, 31);
  periodic.insert(periodic.end(), periodic.begin(), periodic.end());
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "\x8F\xE0\xA0\xA2\xA8\xAB\xAE " + std::to_string(i % 37) + "\r\n";
  struct Case {
    const char* name;
    Bytes stream;
    size_t length;
  };
  std::vector<Case> cases = {
      {"text", lzhuf::Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
       text.size()},
      {"random data", lzhuf::Encode(RandomBytes(150000, 32).data(), 150000), 150000},
      {"far matches", lzhuf::Encode(periodic.data(), periodic.size()), periodic.size()},
      {"spaces", lzhuf::Encode(FromString(std::string(70000, ' ')).data(), 70000), 70000},
  };
  for (uint32_t seed = 1; seed <= 40; ++seed)  // junk: any bits are some stream
    cases.push_back({"junk", RandomBytes(seed * 97, seed + 100), seed * 1500});
  for (const Case& c : cases) {
    Bytes previous(c.length), now(c.length);
    lzhuf_previous::Decode(c.stream.data(), c.stream.size(), previous.data(), previous.size());
    lzhuf::Decode(c.stream.data(), c.stream.size(), now.data(), now.size());
    EXPECT_EQ(now, previous) << c.name << ", " << c.length << " bytes";
  }
}

TEST(Lzhuf, BlockOutputIsTheWholeOutputInOrder) {
  const Bytes data = RandomBytes(200000, 33);  // several blocks and a part of one
  const Bytes stream = lzhuf::Encode(data.data(), data.size());
  struct Collect {
    Bytes bytes;
    size_t calls = 0;
  } got;
  const lzhuf::BlockSink sink{[](void* ctx, const uint8_t* b, size_t n) {
                                auto& c = *static_cast<Collect*>(ctx);
                                c.bytes.insert(c.bytes.end(), b, b + n);
                                ++c.calls;
                              },
                              &got};
  lzhuf::Decode(stream.data(), stream.size(), sink, data.size());
  EXPECT_EQ(got.bytes, data);
  EXPECT_GT(got.calls, 1u);
}

TEST(Lzhuf, CompressesTextAtLeastAsWellAsTheGreedyParse) {
  // Text with the redundancy of lessons: words recurring at varied distances.
  static const char* words[] = {"\xAF\xE0\xA0\xA2\xA8\xAB\xAE ",
                                "\xE1\xAB\xAE\xA2\xAE ",
                                "\xE3\xA4\xA0\xE0\xA5\xAD\xA8\xA5 ",
                                "\xE2\xA5\xAA\xE1\xE2, ",
                                "\xE7\xA8\xE2\xA0\xA9\xE2\xA5 ",
                                "\xA2\xAD\xA8\xAC\xA0\xE2\xA5\xAB\xEC\xAD\xAE. ",
                                "\r\n",
                                "\xAF\xE0\xA8\xAC\xA5\xE0 ",
                                "\xE0\xE3\xE1\xE1\xAA\xA8\xA9 "};
  std::mt19937 rng(4);
  std::string text;
  while (text.size() < 30000) text += words[rng() % 9];
  const Bytes data = FromString(text);
  const Bytes ours = lzhuf::Encode(data.data(), data.size());
  const Bytes greedy = lzhuf::EncodeGreedyReference(data.data(), data.size());
  EXPECT_LE(ours.size(), greedy.size());
  EXPECT_EQ(DecodeAll(ours, data.size()), data);
}

TEST(Lzhuf, TableOfNearlyEqualLinesGainsClearlyOnTheGreedyParse) {
  // Each line is the one before it but for its number, so long matches are
  // everywhere and a better one often starts inside a long one: a parse that
  // stopped searching inside long matches comes out no better than greedy.
  std::string text;
  for (int i = 0; text.size() < 150000; ++i)
    text += "\x93\xAF\xE0\xA0\xA6\xAD\xA5\xAD\xA8\xA5 " + std::to_string(i % 97) +
            ": \xA2\xE1\xE2\xA0\xA2\xEC\xE2\xA5 \xAF\xE0\xAE\xAF\xE3\xE9\xA5\xAD\xAD\xE3\xEE "
            "\xA1\xE3\xAA\xA2\xE3 a b c d\r\n";
  const Bytes data = FromString(text);
  const Bytes ours = lzhuf::Encode(data.data(), data.size());
  const Bytes greedy = lzhuf::EncodeGreedyReference(data.data(), data.size());
  EXPECT_LT(ours.size() * 100, greedy.size() * 95) << ours.size() << " against " << greedy.size();
  EXPECT_EQ(DecodeAll(ours, data.size()), data);
}

// ---------------------------------------------------------------------------
// Another reader: an LHA archive whose member is stored with method -lh1-, the
// same coding, extracted by Debian's lhasa.

namespace {

uint16_t Crc16(const Bytes& data) {
  uint16_t crc = 0;
  for (uint8_t b : data) {
    crc ^= b;
    for (int i = 0; i < 8; ++i)
      crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

Bytes LhaArchive(const std::string& name, const Bytes& original, const Bytes& stream) {
  Bytes h;  // level-0 header from the method field on
  for (char c : std::string("-lh1-")) h.push_back(static_cast<uint8_t>(c));
  Put32(h, static_cast<uint32_t>(stream.size()));
  Put32(h, static_cast<uint32_t>(original.size()));
  Put16(h, 0x6000);   // 12:00:00
  Put16(h, 0x5A21);   // 2025-01-01
  h.push_back(0x20);  // archive attribute
  h.push_back(0);     // level 0
  h.push_back(static_cast<uint8_t>(name.size()));
  for (char c : name) h.push_back(static_cast<uint8_t>(c));
  Put16(h, Crc16(original));
  uint8_t sum = 0;
  for (uint8_t b : h) sum = static_cast<uint8_t>(sum + b);
  Bytes a;
  a.push_back(static_cast<uint8_t>(h.size()));
  a.push_back(sum);
  a.insert(a.end(), h.begin(), h.end());
  a.insert(a.end(), stream.begin(), stream.end());
  a.push_back(0);  // end of archive
  return a;
}

bool HaveLha() {
  return std::system("command -v lha >/dev/null 2>&1") == 0;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Lzhuf, LhasaExtractsOurStreams) {
  if (!HaveLha()) GTEST_SKIP() << "lha (package lhasa) is not installed";
  std::string text;
  for (int i = 0; i < 400; ++i)
    text +=
        "\x8F\xE0\xA0\xA2\xA8\xAB\xAE " + std::to_string(i * i % 97) + ": \xE2\xA5\xAA\xE1\xE2\r\n";
  Bytes periodic = RandomBytes(4096, 21);
  periodic.insert(periodic.end(), periodic.begin(), periodic.end());  // matches 4096 back
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case cases[] = {
      {"text.txt", FromString(text)},
      {"random.bin", RandomBytes(120000, 22)},  // several rebuilds of the tree
      {"far.bin", periodic},
      {"spaces.txt", FromString(std::string(300, ' ') + "x" + std::string(9000, ' '))},
  };
  const std::string dir = std::string(TUTOR_TEST_BUILD_DIR) + "/lha-interop";
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/out'").c_str()), 0);
  for (const Case& c : cases) {
    const Bytes stream = lzhuf::Encode(c.data.data(), c.data.size());
    const Bytes archive = LhaArchive(c.name, c.data, stream);
    const std::string arc = dir + "/" + c.name + ".lzh";
    std::ofstream(arc, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()),
               static_cast<std::streamsize>(archive.size()));
    const std::string cmd = "lha -xqfw='" + dir + "/out' '" + arc + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << c.name;
    EXPECT_EQ(ReadFile(dir + "/out/" + c.name), c.data) << c.name;
    // lhasa checks the CRC itself; a wrong stream fails its test command too.
    EXPECT_EQ(std::system(("lha -tq '" + arc + "' >/dev/null 2>&1").c_str()), 0) << c.name;
  }
}
