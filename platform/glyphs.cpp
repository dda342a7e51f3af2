#include "platform/glyphs.h"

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

// The tutor's own pictures where its fonts replace the ordinary characters.
char32_t TutorGlyph(uint8_t ch) {
  switch (ch) {
    case 1: return 0x250F;  // panel frame
    case 2: return 0x2513;
    case 3: return 0x2517;
    case 4: return 0x251B;
    case 5: return 0x2503;
    case 6: return 0x2503;
    case 7: return 0x2501;
    case 8: return 0x2501;
    case 10: return 0x2520;  // divider joints and line
    case 11: return 0x2500;
    case 12: return 0x2528;
    case 14: return 0x2024;  // gap mark
    case 15: return 0x2024;
    case 16: return 0x00BF;  // sign place being asked
    case 17: return 0x2580;  // bar shadow on a divider
    case 18: return 0x2580;  // bar shadow on a bottom edge
    case 20: return 0x221A;  // tick over a zigzag
    case 21: return 0x2012;  // short dash
    case 22: return 0x256E;
    case 23: return 0x00BF;  // join mark
    case 24: return 0x2191;
    case 25: return 0x2193;
    case 26: return 0x2192;
    case 27: return 0x2190;
    case 30: return 0x2502;
    case 254: return 0x0020;
    default: break;
  }
  if (ch >= 180 && ch <= 189) {  // big class digits 5-9, two cells each
    return (ch - 180) % 2 == 0 ? U'5' + (ch - 180) / 2 : 0x0020;
  }
  if (ch >= 190 && ch <= 197) {  // the big word класс
    static constexpr char32_t kWord[8] = {0x043A, 0x0020, 0x043B, 0x0020,
                                          0x0430, 0x0020, 0x0441, 0x0020};
    return kWord[ch - 190];
  }
  if (ch >= 198 && ch <= 207) {  // big mark digits 1-5
    return (ch - 198) % 2 == 0 ? U'1' + (ch - 198) / 2 : 0x0020;
  }
  if (ch >= 247) return 0x0020;
  if (ch < 32) return kLowGlyphs[ch];
  return kCp866ToUnicode[ch];
}
}  // namespace

char32_t GlyphFor(uint8_t ch, GlyphSet set, bool secondFont) {
  if (set == GlyphSet::Adapter) return ch < 32 ? kLowGlyphs[ch] : kCp866ToUnicode[ch];
  if (set == GlyphSet::Setup) {
    if (ch >= 0xB4 && ch <= 0xCF) return kCp866ToUnicode[ch];
    return TutorGlyph(ch);
  }
  if (secondFont) {
    // The second font repeats blanks, digits, punctuation and Cyrillic letters
    // (underlined); its other codes are pieces of the title picture.
    if (ch == 0x20 || (ch >= 0x21 && ch <= 0x40) || (ch >= 0x80 && ch <= 0xAF) ||
        (ch >= 0xE0 && ch <= 0xF1))
      return kCp866ToUnicode[ch];
    return 0x2592;
  }
  return TutorGlyph(ch);
}

GlyphSet CurrentGlyphSet() {
  const VideoState& v = Video();
  if (!v.fontLoaded[0]) return GlyphSet::Adapter;
  if (v.fontLoaded[2] && v.blockSpec != 0) return GlyphSet::Tutor;
  // One font only: the setup programs, or the title screen of tutor.
  return v.blockSpec == 0 && !v.fontLoaded[2] ? GlyphSet::Setup : GlyphSet::Tutor;
}

}  // namespace platform
