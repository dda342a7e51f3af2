#include "screen/font_stand_ins.h"

#include "platform/cp866.h"
#include "screen/title_fonts.h"

namespace {

using platform::FontStandIns;

// The tutor's own pictures where its fonts replace the ordinary characters. The
// panel frame has thin horizontal and thick vertical lines, so the mixed box
// characters show it best; the dividers join it the same way.
char32_t MainGlyph(uint8_t ch) {
  switch (ch) {
    case 1:
      return 0x250E;  // ┎ panel frame corners
    case 2:
      return 0x2512;  // ┒
    case 3:
      return 0x2516;  // ┖
    case 4:
      return 0x251A;  // ┚
    case 5:
      return 0x2503;  // ┃ sides
    case 6:
      return 0x2503;
    case 7:
      return 0x2500;  // ─ top and bottom edges
    case 8:
      return 0x2500;
    case 10:
      return 0x2520;  // ┠ divider joints and line
    case 11:
      return 0x2500;
    case 12:
      return 0x2528;  // ┨
    case 14:
      return 0x2025;  // ‥ gap mark: three low dots over two cells
    case 15:
      return 0x2024;  // ․
    case 16:
      return 0x0294;  // ʔ the sign place being asked (not a real "?")
    case 17:
      return 0x2580;  // ▀ bar shadow on a divider
    case 18:
      return 0x2580;  // ▀ bar shadow on a bottom edge
    case 20:
      return 0x221A;  // √ tick over a zigzag
    case 21:
      return 0x2013;  // – short dash
    case 22:
      return U'?';  // arc over a question mark, after glyph 30
    case 23:
      return 0x0294;  // ʔ join mark
    case 24:
      return 0x2191;  // arrows
    case 25:
      return 0x2193;
    case 26:
      return 0x2192;
    case 27:
      return 0x2190;
    case 30:
      return 0x2502;  // │ column separator starting the arc
    default:
      break;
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
  return platform::AdapterGlyph(ch);
}

// The second font repeats blanks, digits, punctuation and Cyrillic letters with
// a line under them; its other codes are pieces of the title picture.
bool SecondFontText(uint8_t ch) {
  return (ch >= 0x20 && ch <= 0x40) || (ch >= 0x80 && ch <= 0xAF) || (ch >= 0xE0 && ch <= 0xF1);
}

FontStandIns Make(char32_t (*glyph)(uint8_t), bool lined) {
  FontStandIns t;
  for (int c = 0; c < 256; ++c) t.glyph[c] = glyph(static_cast<uint8_t>(c));
  t.lined = lined;
  return t;
}

// The words of the title picture (data/title_screen.txt), by the runs of its
// rows that draw them; the class choice shows the plate again elsewhere, and
// the runs are found wherever they are.
struct TitleWords {
  int row, col, width;
  const char* text;
};
constexpr TitleWords kTitleWords[] = {
    {6, 22, 33, "Русский язык"},  // the plate: the big title over two rows
    {7, 22, 33, ""},
    {9, 22, 33, "Тренажёр и контроль"},
    {13, 27, 23, "Орфография и пунктуация"},
    {15, 30, 17, "для 5 - 9 классов"},
    {19, 26, 25, "Школьная мастерская, 2026"},  // the makers' strip
};

std::vector<platform::PictureCaption> TitleCaptions() {
  std::vector<platform::PictureCaption> captions;
  for (const TitleWords& w : kTitleWords) {
    platform::PictureCaption c;
    for (int col = w.col; col < w.col + w.width; ++col)
      c.codes.push_back(kTitleScreen[(w.row * 80 + col) * 2]);
    c.text = w.text;
    captions.push_back(std::move(c));
  }
  return captions;
}

}  // namespace

const FontStandIns& MainFontStandIns() {
  static const FontStandIns table = [] {
    FontStandIns t = Make(MainGlyph, false);
    for (int m = 1; m <= 5; ++m) {
      t.bigDigits.push_back({static_cast<uint8_t>(196 + 2 * m), m});
      t.bigGlyphs.push_back({static_cast<uint8_t>(196 + 2 * m), static_cast<char32_t>(U'0' + m)});
    }
    for (int k = 0; k < 5; ++k)
      t.bigGlyphs.push_back({static_cast<uint8_t>(180 + 2 * k), static_cast<char32_t>(U'5' + k)});
    const char32_t word[4] = {0x043A, 0x043B, 0x0430, 0x0441};  // к л а с
    for (int k = 0; k < 4; ++k) t.bigGlyphs.push_back({static_cast<uint8_t>(190 + 2 * k), word[k]});
    return t;
  }();
  return table;
}

const FontStandIns& SecondFontStandIns() {
  static const FontStandIns table = [] {
    FontStandIns t = Make(
        [](uint8_t ch) -> char32_t {
          return SecondFontText(ch) ? platform::AdapterGlyph(ch) : platform::kFromPicture;
        },
        true);
    t.captions = TitleCaptions();
    return t;
  }();
  return table;
}

const FontStandIns& SetupFontStandIns() {
  static const FontStandIns table = Make(
      [](uint8_t ch) -> char32_t {
        return ch >= 0xB4 && ch <= 0xCF ? platform::kCp866ToUnicode[ch] : MainGlyph(ch);
      },
      false);
  return table;
}

void AnnounceFontStandIns() {
  platform::AnnounceStandIns(MainFontStandIns());
  platform::AnnounceStandIns(SecondFontStandIns());
  platform::AnnounceStandIns(SetupFontStandIns());
}
