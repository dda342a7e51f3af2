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
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// A code page character that is safe to print: 127 is DEL as text, so it shows
// the house that PCs draw for it.
char32_t OrdinaryGlyph(uint8_t ch) {
  if (ch < 32) return kLowGlyphs[ch];
  if (ch == 127) return 0x2302;
  return kCp866ToUnicode[ch];
}

// The tutor's own pictures where its fonts replace the ordinary characters. The
// panel frame has thin horizontal and thick vertical lines, so the mixed box
// characters show it best; the dividers join it the same way.
char32_t TutorGlyph(uint8_t ch) {
  switch (ch) {
    case 1: return 0x250E;   // ┎ panel frame corners
    case 2: return 0x2512;   // ┒
    case 3: return 0x2516;   // ┖
    case 4: return 0x251A;   // ┚
    case 5: return 0x2503;   // ┃ sides
    case 6: return 0x2503;
    case 7: return 0x2500;   // ─ top and bottom edges
    case 8: return 0x2500;
    case 10: return 0x2520;  // ┠ divider joints and line
    case 11: return 0x2500;
    case 12: return 0x2528;  // ┨
    case 14: return 0x2025;  // ‥ gap mark: three low dots over two cells
    case 15: return 0x2024;  // ․
    case 16: return 0x0294;  // ʔ the sign place being asked (not a real "?")
    case 17: return 0x2580;  // ▀ bar shadow on a divider
    case 18: return 0x2580;  // ▀ bar shadow on a bottom edge
    case 20: return 0x221A;  // √ tick over a zigzag
    case 21: return 0x2013;  // – short dash
    case 22: return U'?';    // arc over a question mark, after glyph 30
    case 23: return 0x0294;  // ʔ join mark
    case 24: return 0x2191;  // arrows
    case 25: return 0x2193;
    case 26: return 0x2192;
    case 27: return 0x2190;
    case 30: return 0x2502;  // │ column separator starting the arc
    default: break;
  }
  // The two-cell big glyphs: the left cell carries the character, the right one
  // is blank, so "7 класс" reads as a letter-spaced word.
  if (ch >= 180 && ch <= 189) return (ch - 180) % 2 == 0 ? U'5' + (ch - 180) / 2 : U' ';
  if (ch >= 190 && ch <= 197) {
    static constexpr char32_t kWord[4] = {0x043A, 0x043B, 0x0430, 0x0441};  // к л а с
    return (ch - 190) % 2 == 0 ? kWord[(ch - 190) / 2] : U' ';
  }
  if (ch >= 198 && ch <= 207) return (ch - 198) % 2 == 0 ? U'1' + (ch - 198) / 2 : U' ';
  if (ch >= 247) return U' ';  // blank codes, 254 among them
  return OrdinaryGlyph(ch);
}

// The second font repeats blanks, digits, punctuation and Cyrillic letters with
// a line under them; its other codes are pieces of the title picture.
bool SecondFontText(uint8_t ch) {
  return (ch >= 0x20 && ch <= 0x40) || (ch >= 0x80 && ch <= 0xAF) || (ch >= 0xE0 && ch <= 0xF1);
}

const uint8_t* GlyphBits(int block, uint8_t ch) {
  return Video().fonts[block] + ch * kGlyphBytes;
}

bool HasUnderline(const uint8_t* g) {
  for (int y = 11; y < kGlyphBytes; ++y)
    if (std::popcount(g[y]) >= 6) return true;
  return false;
}

// A font whose digits and Cyrillic letters are nearly all underlined is the
// second font: this is how the title screen (second font in block 0) is told
// apart from the setup programs (one ordinary font in block 0).
bool LooksUnderlined(int block) {
  int total = 0, lined = 0;
  auto count = [&](int from, int to) {
    for (int c = from; c <= to; ++c, ++total) lined += HasUnderline(GlyphBits(block, c));
  };
  count(0x30, 0x39);
  count(0x80, 0x9F);
  return lined * 5 >= total * 4;
}

// --- Picture pieces -------------------------------------------------------

struct Candidate {
  char32_t ch;
  bool sextant;
  std::array<float, kGlyphBytes * 8> cover;  // share of each pixel the character inks
};

// How much of pixel row y (1 unit high) lies in [top, bottom).
float RowShare(int y, float top, float bottom) {
  float a = std::max<float>(y, top), b = std::min<float>(y + 1, bottom);
  return b > a ? b - a : 0.0f;
}

std::vector<Candidate> MakeCandidates() {
  std::vector<Candidate> out;
  auto add = [&](char32_t ch, bool sextant, auto inked) {
    Candidate c{ch, sextant, {}};
    for (int y = 0; y < kGlyphBytes; ++y)
      for (int x = 0; x < 8; ++x) c.cover[y * 8 + x] = inked(x, y);
    out.push_back(c);
  };
  const float h = kGlyphBytes;
  add(U' ', false, [](int, int) { return 0.0f; });
  add(0x2588, false, [](int, int) { return 1.0f; });
  // Quadrants, the halves among them: bit 0 top left, 1 top right, 2 bottom left, 3 bottom right.
  static constexpr char32_t kQuad[16] = {0x0020, 0x2598, 0x259D, 0x2580, 0x2596, 0x258C,
                                         0x259E, 0x259B, 0x2597, 0x259A, 0x2590, 0x259C,
                                         0x2584, 0x2599, 0x259F, 0x2588};
  for (int q = 1; q < 15; ++q)
    add(kQuad[q], false, [q, h](int x, int y) {
      float top = RowShare(y, 0, h / 2), bottom = RowShare(y, h / 2, h);
      int col = x < 4 ? 0 : 1;
      return ((q >> col) & 1) * top + ((q >> (2 + col)) & 1) * bottom;
    });
  for (int k = 1; k <= 7; ++k) {  // lower k eighths
    if (k == 4) continue;
    add(0x2580 + k, false, [k, h](int, int y) { return RowShare(y, h - h * k / 8, h); });
  }
  add(0x2594, false, [h](int, int y) { return RowShare(y, 0, h / 8); });  // upper eighth
  for (int k = 1; k <= 7; ++k) {  // left k eighths: U+258F is one eighth, U+2589 seven
    if (k == 4) continue;
    add(0x2590 - k, false, [k](int x, int) { return x < k ? 1.0f : 0.0f; });
  }
  add(0x2595, false, [](int x, int) { return x == 7 ? 1.0f : 0.0f; });  // right eighth
  add(0x2591, false, [](int, int) { return 0.25f; });
  add(0x2592, false, [](int, int) { return 0.5f; });
  add(0x2593, false, [](int, int) { return 0.75f; });
  // Sextants U+1FB00..1FB3B: bits 0-5 top left, top right, middle left, middle
  // right, bottom left, bottom right; the empty, full and half patterns live
  // elsewhere, so they are skipped in the numbering.
  for (int p = 1; p < 63; ++p) {
    if (p == 21 || p == 42) continue;
    char32_t ch = 0x1FB00 + (p - 1) - (p > 21) - (p > 42);
    add(ch, true, [p, h](int x, int y) {
      int col = x < 4 ? 0 : 1;
      float share = 0;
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

bool sextantsOn = true;

// Per font block: the stand-ins of the second font's codes, worked out again
// whenever a font or the picture mode changes.
struct SecondFontCache {
  uint32_t generation = 0;
  bool sextants = true;
  bool valid = false;
  bool underlinedFont[kFontBlocks] = {};
  char32_t glyph[kFontBlocks][256] = {};
  bool underline[kFontBlocks][256] = {};
};

SecondFontCache& Cache() {
  static SecondFontCache cache;
  const VideoState& v = Video();
  if (!cache.valid || cache.generation != v.fontGeneration || cache.sextants != sextantsOn) {
    cache.valid = true;
    cache.generation = v.fontGeneration;
    cache.sextants = sextantsOn;
    for (int b = 0; b < kFontBlocks; ++b) {
      cache.underlinedFont[b] = v.fontLoaded[b] && LooksUnderlined(b);
      for (int c = 0; c < 256; ++c) {
        const auto ch = static_cast<uint8_t>(c);
        if (!v.fontLoaded[b]) {
          cache.glyph[b][c] = OrdinaryGlyph(ch);
          cache.underline[b][c] = false;
        } else if (SecondFontText(ch)) {
          cache.glyph[b][c] = OrdinaryGlyph(ch);
          cache.underline[b][c] = HasUnderline(GlyphBits(b, ch));
        } else {
          cache.glyph[b][c] = ShapeGlyph(GlyphBits(b, ch), sextantsOn);
          cache.underline[b][c] = false;
        }
      }
    }
  }
  return cache;
}

int SecondFontBlock(GlyphSet set) {
  const uint8_t blocks = Video().blockSpec;
  return set == GlyphSet::Title ? blocks & 3 : (blocks >> 2) & 3;
}
}  // namespace

char32_t ShapeGlyph(const uint8_t* bitmap, bool sextants) {
  float ink[kGlyphBytes * 8];
  for (int y = 0; y < kGlyphBytes; ++y)
    for (int x = 0; x < 8; ++x) ink[y * 8 + x] = (bitmap[y] >> (7 - x)) & 1;
  char32_t best = U' ';
  float bestErr = 1e9f;
  for (const Candidate& c : Candidates()) {
    if (c.sextant && !sextants) continue;
    float err = 0;
    for (int i = 0; i < kGlyphBytes * 8; ++i) {
      float d = ink[i] - c.cover[i];
      err += d * d;
    }
    if (err < bestErr - 1e-4f) {
      bestErr = err;
      best = c.ch;
    }
  }
  return best;
}

void UseSextants(bool on) { sextantsOn = on; }
bool UsingSextants() { return sextantsOn; }

char32_t GlyphFor(uint8_t ch, GlyphSet set, bool secondFont) {
  if (set == GlyphSet::Adapter) return OrdinaryGlyph(ch);
  if (set == GlyphSet::Title || (set == GlyphSet::Tutor && secondFont))
    return Cache().glyph[SecondFontBlock(set)][ch];
  if (set == GlyphSet::Setup && ch >= 0xB4 && ch <= 0xCF) return kCp866ToUnicode[ch];
  return TutorGlyph(ch);
}

bool GlyphUnderlined(uint8_t ch, GlyphSet set, bool secondFont) {
  if (set == GlyphSet::Title || (set == GlyphSet::Tutor && secondFont))
    return Cache().underline[SecondFontBlock(set)][ch];
  return false;
}

bool CellInSecondFont(uint8_t attr, GlyphSet set) {
  if (set == GlyphSet::Title) return true;
  return set == GlyphSet::Tutor && (attr & 0x08) != 0;
}

GlyphSet CurrentGlyphSet() {
  const VideoState& v = Video();
  const int plain = v.blockSpec & 3, bit3 = (v.blockSpec >> 2) & 3;
  if (!v.fontLoaded[plain]) return GlyphSet::Adapter;
  if (plain != bit3 && v.fontLoaded[bit3]) return GlyphSet::Tutor;
  if (Cache().underlinedFont[plain]) return GlyphSet::Title;
  return GlyphSet::Setup;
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
    add(TutorGlyph(ch));
  }
  for (const Candidate& c : Candidates()) add(c.ch);
  return out;
}

char32_t PlainerGlyph(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return u;
  switch (u) {
    case 0x250E: return 0x250C;  // mixed box corners and joints: light ones
    case 0x2512: return 0x2510;
    case 0x2516: return 0x2514;
    case 0x251A: return 0x2518;
    case 0x2503: return 0x2502;
    case 0x2520: return 0x251C;
    case 0x2528: return 0x2524;
    case 0x2501: return 0x2500;
    case 0x2025: return U':';
    case 0x2024: return U'.';
    case 0x0294: return U'?';
    case 0x221A: return U'v';
    case 0x2013: return U'-';
    case 0x2191: return U'^';
    case 0x2193: return U'v';
    case 0x2192: return U'>';
    case 0x2190: return U'<';
    case 0x2302: return U'^';
    case 0x00A0: return U' ';
    case 0x2591: return U'.';
    case 0x2592: return U':';
    case 0x2593: return U'#';
    default: break;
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
