#include "platform/frontends/terminal/pictures.h"

#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/glyphs.h"
#include "platform/textmode.h"

namespace platform::terminal {

namespace {

// The digits on a 4 x 6 grid, two pixels of it to a cell each way.
constexpr const char* kDigitPixels[10][6] = {
    {".##.", "#..#", "#..#", "#..#", "#..#", ".##."},
    {".##.", "###.", ".##.", ".##.", ".##.", "####"},
    {"###.", "...#", "..#.", ".#..", "#...", "####"},
    {"###.", "...#", ".##.", "...#", "...#", "###."},
    {"#..#", "#..#", "####", "...#", "...#", "...#"},
    {"####", "#...", "###.", "...#", "...#", "###."},
    {".##.", "#...", "###.", "#..#", "#..#", ".##."},
    {"####", "...#", "..#.", ".#..", ".#..", ".#.."},
    {".##.", "#..#", ".##.", "#..#", "#..#", ".##."},
    {".##.", "#..#", "#..#", ".###", "...#", ".##."},
};

// The quadrant character of a 2 x 2 piece: bit 0 top left, 1 top right,
// 2 bottom left, 3 bottom right.
constexpr char32_t kQuadrant[16] = {U' ',   0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
                                    0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588};

struct DigitTable {
  char32_t cells[10][3][2];
  constexpr DigitTable() : cells{} {
    for (int d = 0; d < 10; ++d)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
          int bits = 0;
          for (int k = 0; k < 4; ++k)
            if (kDigitPixels[d][2 * r + k / 2][2 * c + k % 2] == '#') bits |= 1 << k;
          cells[d][r][c] = kQuadrant[bits];
        }
  }
};
constexpr DigitTable kDigits;

// A run worth naming: not one code over and over (a plain fill matches anywhere).
bool Distinctive(const std::vector<uint8_t>& codes) {
  for (uint8_t c : codes)
    if (c != codes.front()) return true;
  return false;
}

void ShowCaptions(ShownScreen& cells) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const FontStandIns* table = StandInsFor(CellAttr(r, c));
      if (!table || table->captions.empty()) continue;
      for (const PictureCaption& cap : table->captions) {
        const int n = static_cast<int>(cap.codes.size());
        if (n == 0 || c + n > kCols || CellChar(r, c) != cap.codes.front() ||
            !Distinctive(cap.codes))
          continue;
        bool match = true;
        for (int k = 0; k < n && match; ++k)
          match = CellChar(r, c + k) == cap.codes[static_cast<size_t>(k)] &&
                  StandInsFor(CellAttr(r, c + k)) == table;
        if (!match) continue;
        const std::u32string text = platform::Utf8ToCodePoints(cap.text);
        const int len = std::min(n, static_cast<int>(text.size()));
        const int start = (n - len) / 2;
        for (int k = 0; k < n; ++k) {
          ShownCell& cell = cells[r][c + k];
          cell.ch = k >= start && k < start + len ? text[static_cast<size_t>(k - start)] : U' ';
          cell.underline = false;
        }
        c += n - 1;
        break;
      }
    }
  }
}

bool BlankLike(int r, int c, uint8_t attr) {
  return r >= 0 && r < kRows && (CellChar(r, c) == ' ' || CellChar(r, c) == 0) &&
         CellAttr(r, c) == attr;
}

// The big glyph whose left half is at (r, c), or nullptr.
const BigGlyph* BigAt(int r, int c) {
  if (c + 1 >= kCols) return nullptr;
  const FontStandIns* table = StandInsFor(CellAttr(r, c));
  if (!table) return nullptr;
  for (const BigGlyph& g : table->bigGlyphs)
    if (CellChar(r, c) == g.leftCode && CellChar(r, c + 1) == g.leftCode + 1) return &g;
  return nullptr;
}

// Rows of big glyphs as plain text: "5 класс" where the cells hold the two
// halves of each big glyph with blanks between them.
void ShowBigText(ShownScreen& cells, const bool (&drawn)[kRows][kCols]) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      if (drawn[r][c] || !BigAt(r, c)) continue;
      // The run: big glyphs, and blanks between them.
      std::u32string text;
      int end = c;
      bool blank = false;
      for (int k = c; k < kCols && !drawn[r][k];) {
        if (const BigGlyph* g = BigAt(r, k)) {
          if (blank) text += U' ';
          blank = false;
          text += g->ch;
          k += 2;
          end = k;
        } else if (CellChar(r, k) == ' ' || CellChar(r, k) == 0) {
          blank = true;
          ++k;
        } else {
          break;
        }
      }
      const int n = end - c;
      const int start = (n - static_cast<int>(text.size())) / 2;
      for (int k = 0; k < n; ++k) {
        const int i = k - start;
        cells[r][c + k].ch =
            i >= 0 && i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : U' ';
        cells[r][c + k].underline = false;
      }
      c = end - 1;
    }
  }
}

void ShowBigDigits(ShownScreen& cells, bool (&drawn)[kRows][kCols]) {
  for (int r = 1; r + 1 < kRows; ++r) {
    for (int c = 0; c + 1 < kCols; ++c) {
      const uint8_t attr = CellAttr(r, c);
      const FontStandIns* table = StandInsFor(attr);
      if (!table || table->bigDigits.empty()) continue;
      for (const BigDigit& d : table->bigDigits) {
        if (CellChar(r, c) != d.leftCode || CellChar(r, c + 1) != d.leftCode + 1 || d.value < 0 ||
            d.value > 9 || CellAttr(r, c + 1) != attr)
          continue;
        // Room above and below, in the same colours: the digit stands three rows tall.
        const uint8_t around = CellAttr(r - 1, c);
        if (!BlankLike(r - 1, c, around) || !BlankLike(r - 1, c + 1, around) ||
            !BlankLike(r + 1, c, around) || !BlankLike(r + 1, c + 1, around))
          continue;
        for (int dr = 0; dr < 3; ++dr)
          for (int dc = 0; dc < 2; ++dc) {
            ShownCell& cell = cells[r - 1 + dr][c + dc];
            drawn[r - 1 + dr][c + dc] = true;
            cell.ch = kBlockDigits[d.value][dr][dc];
            cell.fg = cells[r][c].fg;  // the digit's own colour on the rows around it too
            cell.underline = false;
          }
        ++c;
        break;
      }
    }
  }
}

}  // namespace

const char32_t kBlockDigits[10][3][2] = {
#define ROW(d, r) \
  { kDigits.cells[d][r][0], kDigits.cells[d][r][1] }
#define DIGIT(d) \
  { ROW(d, 0), ROW(d, 1), ROW(d, 2) }
    DIGIT(0), DIGIT(1), DIGIT(2), DIGIT(3), DIGIT(4),
    DIGIT(5), DIGIT(6), DIGIT(7), DIGIT(8), DIGIT(9),
#undef DIGIT
#undef ROW
};

void ShowPicturesAsText(ShownScreen& cells) {
  ShowCaptions(cells);
  bool drawn[kRows][kCols] = {};
  ShowBigDigits(cells, drawn);
  ShowBigText(cells, drawn);
}

}  // namespace platform::terminal
