#include "platform/glyphs.h"

#include <algorithm>
#include <array>
#include <bit>

#include "platform/cp866.h"
#include "platform/textmode.h"

namespace platform {

namespace {
// The usual screen pictures of codes 0-31 on a PC.
constexpr char32_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// A code page character that is safe to print: 127 is DEL as text, so it shows
// the house that PCs draw for it.
char32_t OrdinaryGlyph(uint8_t ch) {
  if (ch < 32) return kLowGlyphs[ch];
  if (ch == 127) return 0x2302;
  return kCp866ToUnicode[ch];
}

const uint8_t* GlyphBits(int block, uint8_t ch) {
  return Video().fonts[block] + ch * kGlyphBytes;
}

bool HasUnderline(const uint8_t* g) {
  for (int y = 11; y < kGlyphBytes; ++y)
    if (std::popcount(g[y]) >= 6) return true;
  return false;
}

// --- Picture pieces -------------------------------------------------------

// The pieces' edges fall on quarters and thirds of a pixel row (a glyph is 14
// rows: halves at 7, eighths at 1.75 rows, thirds at 4.67), so their shares
// of a pixel are whole twelfths and the match is counted exactly in integers.
constexpr int kTwelfths = 12;
constexpr int kGlyphHeight = kGlyphBytes * kTwelfths;  // the glyph's height in twelfths of a row

struct Candidate {
  char32_t ch;
  bool sextant;
  std::array<uint8_t, kGlyphBytes * 8> cover;  // twelfths of each pixel the character inks
};

// How many twelfths of pixel row y lie in [top, bottom) (in twelfths of a row).
int RowShare(int y, int top, int bottom) {
  const int a = std::max(y * kTwelfths, top), b = std::min((y + 1) * kTwelfths, bottom);
  return b > a ? b - a : 0;
}

std::vector<Candidate> MakeCandidates() {
  std::vector<Candidate> out;
  auto add = [&](char32_t ch, bool sextant, auto inked) {
    Candidate c{ch, sextant, {}};
    for (int y = 0; y < kGlyphBytes; ++y)
      for (int x = 0; x < 8; ++x) c.cover[y * 8 + x] = static_cast<uint8_t>(inked(x, y));
    out.push_back(c);
  };
  constexpr int h = kGlyphHeight, full = kTwelfths;
  add(U' ', false, [](int, int) { return 0; });
  add(0x2588, false, [](int, int) { return full; });
  // Quadrants, the halves among them: bit 0 top left, 1 top right, 2 bottom left, 3 bottom right.
  static constexpr char32_t kQuad[16] = {0x0020, 0x2598, 0x259D, 0x2580, 0x2596, 0x258C,
                                         0x259E, 0x259B, 0x2597, 0x259A, 0x2590, 0x259C,
                                         0x2584, 0x2599, 0x259F, 0x2588};
  for (int q = 1; q < 15; ++q)
    add(kQuad[q], false, [q](int x, int y) {
      const int top = RowShare(y, 0, h / 2), bottom = RowShare(y, h / 2, h);
      const int col = x < 4 ? 0 : 1;
      return ((q >> col) & 1) * top + ((q >> (2 + col)) & 1) * bottom;
    });
  for (int k = 1; k <= 7; ++k) {  // lower k eighths
    if (k == 4) continue;
    add(0x2580 + k, false, [k](int, int y) { return RowShare(y, h - h * k / 8, h); });
  }
  add(0x2594, false, [](int, int y) { return RowShare(y, 0, h / 8); });  // upper eighth
  for (int k = 1; k <= 7; ++k) {  // left k eighths: U+258F is one eighth, U+2589 seven
    if (k == 4) continue;
    add(0x2590 - k, false, [k](int x, int) { return x < k ? full : 0; });
  }
  add(0x2595, false, [](int x, int) { return x == 7 ? full : 0; });  // right eighth
  add(0x2591, false, [](int, int) { return full / 4; });
  add(0x2592, false, [](int, int) { return full / 2; });
  add(0x2593, false, [](int, int) { return full * 3 / 4; });
  // Sextants U+1FB00..1FB3B: bits 0-5 top left, top right, middle left, middle
  // right, bottom left, bottom right; the empty, full and half patterns live
  // elsewhere, so they are skipped in the numbering.
  for (int p = 1; p < 63; ++p) {
    if (p == 21 || p == 42) continue;
    char32_t ch = 0x1FB00 + (p - 1) - (p > 21) - (p > 42);
    add(ch, true, [p](int x, int y) {
      const int col = x < 4 ? 0 : 1;
      int share = 0;
      for (int band = 0; band < 3; ++band)
        if ((p >> (band * 2 + col)) & 1) share += RowShare(y, h * band / 3, h * (band + 1) / 3);
      return share;
    });
  }
  return out;
}

const std::vector<Candidate>& Candidates() {
  static const std::vector<Candidate> all = MakeCandidates();
  return all;
}

// The pieces as the match reads them. A glyph pixel is inked (12 twelfths) or
// not (0), so a piece's error, the sum over the pixels of (ink - share)^2, is
// its error against an empty glyph, plus 144 for each inked pixel, less 24
// times the shares on the inked pixels; those shares are summed a row at a
// time from a table of each distinct row of shares against each byte.
struct Piece {
  char32_t ch;
  bool sextant;
  int blankError;                        // the sum of its squared shares
  std::array<uint8_t, kGlyphBytes> row;  // each pixel row's entry in the row table
};
struct PieceTable {
  std::vector<Piece> pieces;
  std::vector<std::array<uint8_t, 8>> rows;               // the distinct rows of shares
  std::vector<std::array<uint8_t, 256>> inkedShareOfRow;  // per row: per byte, its shares inked
};

PieceTable MakePieceTable() {
  PieceTable t;
  std::vector<std::array<uint8_t, 8>> rows;  // the distinct rows, as inkedShareOfRow has them
  for (const Candidate& c : Candidates()) {
    Piece p{c.ch, c.sextant, 0, {}};
    for (int y = 0; y < kGlyphBytes; ++y) {
      std::array<uint8_t, 8> shares;
      for (int x = 0; x < 8; ++x) {
        shares[static_cast<size_t>(x)] = c.cover[static_cast<size_t>(y * 8 + x)];
        p.blankError += shares[static_cast<size_t>(x)] * shares[static_cast<size_t>(x)];
      }
      auto it = std::find(rows.begin(), rows.end(), shares);
      if (it == rows.end()) {
        // A byte's sum is that of the byte without its lowest bit, plus that pixel's share.
        std::array<uint8_t, 256> inked{};
        for (unsigned b = 1; b < 256; ++b) {
          const unsigned low = b & (0u - b);
          inked[b] = static_cast<uint8_t>(inked[b ^ low] + shares[7 - std::countr_zero(b)]);
        }
        t.inkedShareOfRow.push_back(inked);
        it = rows.insert(rows.end(), shares);
      }
      p.row[static_cast<size_t>(y)] = static_cast<uint8_t>(it - rows.begin());
    }
    t.pieces.push_back(p);
  }
  return t;
}

const PieceTable& Pieces() {
  static const PieceTable table = MakePieceTable();
  return table;
}

bool sextantsOn = true;

std::vector<const FontStandIns*>& Announced() {
  static std::vector<const FontStandIns*> all;
  return all;
}

// Per font block: the stand-in of every code as the block's font and the table
// its program gave show it, worked out again whenever a font or the picture
// mode changes.
struct BlockCache {
  uint32_t generation = 0;
  bool sextants = true;
  bool valid = false;
  char32_t glyph[kFontBlocks][256] = {};
  bool underline[kFontBlocks][256] = {};
};

BlockCache& Cache() {
  static BlockCache cache;
  const VideoState& v = Video();
  if (!cache.valid || cache.generation != v.fontGeneration || cache.sextants != sextantsOn) {
    cache.valid = true;
    cache.generation = v.fontGeneration;
    cache.sextants = sextantsOn;
    for (int b = 0; b < kFontBlocks; ++b) {
      const FontStandIns* table = v.fontLoaded[b] ? v.standIns[b] : nullptr;
      for (int c = 0; c < 256; ++c) {
        const auto ch = static_cast<uint8_t>(c);
        if (!table) {
          cache.glyph[b][c] = AdapterGlyph(ch);
          cache.underline[b][c] = false;
        } else if (table->glyph[c] == kFromPicture) {
          cache.glyph[b][c] = ShapeGlyph(GlyphBits(b, ch), sextantsOn);
          cache.underline[b][c] = false;
        } else {
          cache.glyph[b][c] = table->glyph[c];
          cache.underline[b][c] = table->lined && HasUnderline(GlyphBits(b, ch));
        }
      }
    }
  }
  return cache;
}
}  // namespace

char32_t ShapeGlyph(const uint8_t* bitmap, bool sextants) {
  const PieceTable& t = Pieces();
  int inked = 0;
  for (int y = 0; y < kGlyphBytes; ++y) inked += std::popcount(bitmap[y]);
  // Errors in 144ths of a pixel, exact; the first of equals wins.
  char32_t best = U' ';
  int bestErr = 1 << 30;
  for (const Piece& p : t.pieces) {
    if (p.sextant && !sextants) continue;
    int shares = 0;
    for (int y = 0; y < kGlyphBytes; ++y)
      shares += t.inkedShareOfRow[p.row[static_cast<size_t>(y)]][bitmap[y]];
    const int err = p.blankError + kTwelfths * kTwelfths * inked - 2 * kTwelfths * shares;
    if (err < bestErr) {
      bestErr = err;
      best = p.ch;
    }
  }
  return best;
}

void UseSextants(bool on) {
  sextantsOn = on;
}

char32_t AdapterGlyph(uint8_t ch) {
  return OrdinaryGlyph(ch);
}

int CellFontBlock(uint8_t attr) {
  const uint8_t blocks = Video().blockSpec;
  return (attr & 0x08) != 0 ? (blocks >> 2) & 3 : blocks & 3;
}

char32_t GlyphFor(uint8_t ch, uint8_t attr) {
  return Cache().glyph[CellFontBlock(attr)][ch];
}

bool GlyphUnderlined(uint8_t ch, uint8_t attr) {
  return Cache().underline[CellFontBlock(attr)][ch];
}

const FontStandIns* StandInsFor(uint8_t attr) {
  const VideoState& v = Video();
  const int b = CellFontBlock(attr);
  return v.fontLoaded[b] ? v.standIns[b] : nullptr;
}

void AnnounceStandIns(const FontStandIns& table) {
  auto& all = Announced();
  if (std::find(all.begin(), all.end(), &table) == all.end()) all.push_back(&table);
}

std::vector<char32_t> StandInGlyphs() {
  std::vector<char32_t> out;
  auto add = [&](char32_t u) {
    if (u >= 0x20 && u < 0x7F) return;
    if (std::find(out.begin(), out.end(), u) == out.end()) out.push_back(u);
  };
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<uint8_t>(c);
    add(OrdinaryGlyph(ch));
  }
  for (const FontStandIns* table : Announced())
    for (char32_t u : table->glyph)
      if (u != kFromPicture) add(u);
  for (const Candidate& c : Candidates()) add(c.ch);
  return out;
}

char32_t PlainerGlyph(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return u;
  switch (u) {
    case 0x250E:
      return 0x250C;  // mixed box corners and joints: light ones
    case 0x2512:
      return 0x2510;
    case 0x2516:
      return 0x2514;
    case 0x251A:
      return 0x2518;
    case 0x2503:
      return 0x2502;
    case 0x2520:
      return 0x251C;
    case 0x2528:
      return 0x2524;
    case 0x2501:
      return 0x2500;
    case 0x2025:
      return U':';
    case 0x2024:
      return U'.';
    case 0x0294:
      return U'?';
    case 0x221A:
      return U'v';
    case 0x2013:
      return U'-';
    case 0x2191:
      return U'^';
    case 0x2193:
      return U'v';
    case 0x2192:
      return U'>';
    case 0x2190:
      return U'<';
    case 0x2302:
      return U'^';
    case 0x00A0:
      return U' ';
    case 0x2591:
      return U'.';
    case 0x2592:
      return U':';
    case 0x2593:
      return U'#';
    default:
      break;
  }
  if (u >= 0x2500 && u <= 0x257F) {
    if (u == 0x2500 || u == 0x2550 || u == 0x2501) return U'-';
    if (u == 0x2502 || u == 0x2551 || u == 0x2503) return U'|';
    return U'+';
  }
  if (u >= 0x2580 && u <= 0x259F) return U'#';
  if (u >= 0x1FB00 && u <= 0x1FB3B) return U'#';
  if (u >= 0x410 && u <= 0x44F) return U'?';
  return U'*';
}

}  // namespace platform
