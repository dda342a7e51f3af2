/*
 * Turns text-mode cells into terminal escape sequences, writing as few bytes as it can. Paint
 * builds the wanted screen with CellAsShown, lets ShowPicturesAsText rewrite it, then compares it
 * with shown_ and sends the differing cells through MoveTo, SetStyle and PutChar. Those three
 * track the terminal's cursor and pen in curRow_, curCol_ and style_, so anything written to the
 * terminal outside them must mark that state unknown. Colours stay EGA values until AppendColor
 * turns them into the parameters of the chosen ColorMode.
 */
#include "platform/frontends/terminal/painter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/cp866.h"
#include "platform/frontends/terminal/pictures.h"

namespace platform::terminal {

// COLORTERM wins over the terminfo count, may be null and must match exactly. A count between 16
// and 256, such as 88, falls back to Ansi16, and so does a negative one.
ColorMode ChooseColorMode(const char* colorterm, int terminfoColors) {
  if (colorterm &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColorMode::TrueColor;
  if (terminfoColors >= 256) return ColorMode::Xterm256;
  return ColorMode::Ansi16;
}

namespace {
// The level 0-3 of one channel: primary bit worth two thirds, secondary one third.
int Level(uint8_t ega, int primaryBit) {
  // For 0x14 red has only its primary bit (2), green only its secondary (1) and blue neither (0),
  // which EgaToRgb turns into 0xAA5500. Bits 6 and 7 are never looked at.
  return ((ega >> primaryBit) & 1) * 2 + ((ega >> (primaryBit + 3)) & 1);
}
int LevelR(uint8_t e) {
  return Level(e, 2);
}
int LevelG(uint8_t e) {
  return Level(e, 1);
}
int LevelB(uint8_t e) {
  return Level(e, 0);
}

int Dist2(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

void AppendNumber(std::string& out, int n) {
  // Twelve bytes hold the longest 32-bit int, "-2147483648", with its terminator.
  char buf[12];
  int len = std::snprintf(buf, sizeof buf, "%d", n);
  out.append(buf, static_cast<size_t>(len));
}
}  // namespace

uint32_t EgaToRgb(uint8_t ega) {
  auto v = [](int level) { return static_cast<uint32_t>(level * 0x55); };
  return v(LevelR(ega)) << 16 | v(LevelG(ega)) << 8 | v(LevelB(ega));
}

int NearestXterm256(uint8_t ega) {
  return NearestXterm256Rgb(EgaToRgb(ega));
}

int NearestXterm256Rgb(uint32_t rgb) {
  static constexpr int kCube[6] = {0, 95, 135, 175, 215, 255};
  const int r = rgb >> 16, g = (rgb >> 8) & 255, b = rgb & 255;
  int best = 16, bestD = 1 << 30;
  // Starts at 16 because themes redefine the first sixteen colours. From 16 to 231 the index less
  // 16 is a three-digit base-6 number, red first; from 232 on it is a grey. 0x555555 gives 240,
  // grey 88, which is nearer than the cube's 95. On a tie the lower index stays.
  for (int i = 16; i < 256; ++i) {
    int cr, cg, cb;
    if (i < 232) {
      cr = kCube[(i - 16) / 36];
      cg = kCube[(i - 16) / 6 % 6];
      cb = kCube[(i - 16) % 6];
    } else {
      cr = cg = cb = 8 + 10 * (i - 232);
    }
    int d = Dist2(r, g, b, cr, cg, cb);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// Terminals' 16 colours differ from theme to theme, so this keeps the hue of
// the EGA colour (dark cyan stays cyan) rather than measuring distances.
int NearestAnsi16(uint8_t ega) {
  const int r = LevelR(ega), g = LevelG(ega), b = LevelB(ega);
  if (r == g && g == b) {
    // Sorted by brightness: colour 8 is the dark grey and so comes before 7, the light one.
    static constexpr int kGrey[4] = {0, 8, 7, 15};
    return kGrey[r];
  }
  const int top = std::max({r, g, b});
  // A channel counts as on when it is within one level of the strongest. Levels 2,1,0 give red and
  // green, colour 3; levels 3,1,1 give only red, brightened to 9. Without the minimum of 1, a top
  // level of 1 would switch on channels that are at 0.
  const int on = std::max(1, top - 1);
  int n = (r >= on ? 1 : 0) | (g >= on ? 2 : 0) | (b >= on ? 4 : 0);
  return top == 3 ? n + 8 : n;
}

ShownCell CellAsShown(int row, int col) {
  const VideoState& v = Video();
  const uint8_t ch = CellChar(row, col), attr = CellAttr(row, col);
  ShownCell c;
  c.ch = GlyphFor(ch, attr);
  c.underline = GlyphUnderlined(ch, attr);
  // The palette is applied here, so a palette change alone makes cells differ from shown_ and get
  // repainted.
  c.fg = v.palette[attr & 0x0F];
  // With blink on, attribute bit 7 is the blink flag and leaves eight backgrounds: 0x9E is
  // background 1, blinking. With blink off the same byte is background 9, steady.
  c.bg = v.palette[v.blink ? (attr >> 4) & 0x07 : attr >> 4];
  c.blink = v.blink && (attr & 0x80) != 0;
  return c;
}

void Painter::SetTerminalSize(int rows, int cols) {
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  // Centres the screen: 30 rows by 100 columns give top_ 2 and left_ 10.
  top_ = rows > kRows ? (rows - kRows) / 2 : 0;
  left_ = cols > kCols ? (cols - kCols) / 2 : 0;
  valid_ = false;
  noticeShown_ = false;
}

void Painter::SetReplacement(char32_t from, char32_t to) {
  for (auto& p : replace_)
    if (p.first == from) {
      p.second = to;
      return;
    }
  replace_.emplace_back(from, to);
}

char32_t Painter::Printable(char32_t ch) const {
  for (const auto& p : replace_)
    if (p.first == ch) {
      ch = p.second;
      break;
    }
  // The last guard: nothing that a terminal would take as a control.
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || (ch >= 0xD800 && ch < 0xE000) || ch > 0x10FFFF)
    return U'?';
  return ch;
}

void Painter::PutChar(std::string& out, char32_t ch) {
  AppendUtf8(out, Printable(ch));
  ++curCol_;
  // Past the last column the terminal waits to wrap: its position is not ours.
  if (curCol_ >= cols_) curRow_ = curCol_ = -1;
}

void Painter::MoveTo(std::string& out, int row, int col) {
  if (row == curRow_ && col == curCol_) return;
  // A move right within a known row is relative: column 10 to 13 is "CSI 3 C", and a step of one
  // drops the number. Other moves are absolute and 1-based, with column 1 left out.
  if (row == curRow_ && curCol_ >= 0 && col > curCol_) {
    out += "\x1b[";
    if (col - curCol_ > 1) AppendNumber(out, col - curCol_);
    out += 'C';
  } else {
    out += "\x1b[";
    AppendNumber(out, row + 1);
    if (col > 0) {
      out += ';';
      AppendNumber(out, col + 1);
    }
    out += 'H';
  }
  curRow_ = row;
  curCol_ = col;
}

uint32_t Painter::SchemeRgb(uint8_t ega, bool background) const {
  const palette::Rgb c = background ? palette::Paper(ega, scheme_) : palette::Ink(ega, scheme_);
  return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

int Painter::Xterm256Of(uint8_t ega, bool background) {
  uint8_t& known = xterm256_[background ? 1 : 0][ega & 0x3F];  // the colour has six bits
  // Zero can mean "not found yet" because the search never returns an index below 16. Ink and
  // paper are cached apart because the scheme may colour them differently.
  if (known == 0) known = static_cast<uint8_t>(NearestXterm256Rgb(SchemeRgb(ega, background)));
  return known;
}

// Appends bare SGR parameters; SetStyle supplies the introducer, the separators and the final 'm'.
void Painter::AppendColor(std::string& out, uint8_t ega, bool background) {
  const bool adapter = scheme_ == palette::Scheme::Standard;
  switch (mode_) {
    case ColorMode::TrueColor: {
      uint32_t rgb = SchemeRgb(ega, background);
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, rgb >> 16);
      out += ';';
      AppendNumber(out, (rgb >> 8) & 255);
      out += ';';
      AppendNumber(out, rgb & 255);
      break;
    }
    case ColorMode::Xterm256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, Xterm256Of(ega, background));
      break;
    case ColorMode::Ansi16: {
      // High contrast in 16 colours: black ink on white paper; the themes'
      // colours are too unlike each other to promise more.
      int n = adapter ? NearestAnsi16(ega) : background ? 15 : 0;
      // Colours 0-7 become 30-37 and 8-15 become 90-97, with 10 more for a background: 12 as paper
      // is 104.
      AppendNumber(out, (n < 8 ? 30 + n : 90 + n - 8) + (background ? 10 : 0));
      break;
    }
  }
}

void Painter::SetStyle(std::string& out, const ShownCell& c) {
  // Leaving early also ensures that at least one parameter follows below; an empty "CSI m" would
  // reset the pen.
  if (styleKnown_ && style_.fg == c.fg && style_.bg == c.bg && style_.underline == c.underline &&
      style_.blink == c.blink)
    return;
  out += "\x1b[";
  bool first = true;
  auto sep = [&] {
    if (!first) out += ';';
    first = false;
  };
  // With the pen unknown, the leading 0 clears every attribute, so only those wanted are added and
  // both colours are sent. Otherwise just the differences go out.
  if (!styleKnown_) {
    out += '0';
    first = false;
    if (c.underline) out += ";4";
    if (c.blink) out += ";5";
  } else {
    if (c.underline != style_.underline) {
      sep();
      out += c.underline ? "4" : "24";
    }
    if (c.blink != style_.blink) {
      sep();
      out += c.blink ? "5" : "25";
    }
  }
  if (!styleKnown_ || c.fg != style_.fg) {
    sep();
    AppendColor(out, c.fg, false);
  }
  if (!styleKnown_ || c.bg != style_.bg) {
    sep();
    AppendColor(out, c.bg, true);
  }
  out += 'm';
  style_ = c;
  styleKnown_ = true;
}

void Painter::PaintNotice(std::string& out) {
  out += "\x1b[0m\x1b[?25l\x1b[2J";
  styleKnown_ = false;
  cursorVisible_ = 0;
  // The lines below are positioned directly, not through MoveTo, so the tracked position stays
  // unknown.
  curRow_ = curCol_ = -1;
  char size[64];
  std::snprintf(size, sizeof size, "%dx%d", cols_, rows_);
  const std::string lines[] = {
      "Окно терминала мало: нужно 80x25, сейчас " + std::string(size) + ".",
      "Terminal too small: 80x25 needed, now " + std::string(size) + ".",
      "Увеличьте окно / enlarge the window.",
  };
  const int first = rows_ > 3 ? (rows_ - 3) / 2 : 0;
  for (int i = 0; i < 3 && first + i < rows_; ++i) {
    // Cut to the width, counting characters, not bytes.
    std::string line;
    int width = 0;
    for (size_t k = 0; k < lines[i].size() && width < cols_; ++k) {
      line += lines[i][k];
      if ((static_cast<unsigned char>(lines[i][k]) & 0xC0) != 0x80) ++width;
      // Takes the continuation bytes along with their lead byte, so the cut never splits a UTF-8
      // character.
      while (k + 1 < lines[i].size() &&
             (static_cast<unsigned char>(lines[i][k + 1]) & 0xC0) == 0x80)
        line += lines[i][++k];
    }
    const int col = cols_ > width ? (cols_ - width) / 2 : 0;
    out += "\x1b[";
    AppendNumber(out, first + i + 1);
    out += ';';
    AppendNumber(out, col + 1);
    out += 'H';
    out += line;
  }
  noticeShown_ = true;
  valid_ = false;  // the screen needs all of it again once the terminal is large enough
}

void Painter::Paint(std::string& out) {
  if (TooSmall()) {
    // Written once per size; SetTerminalSize clears the flag so that the numbers in the notice are
    // renewed.
    if (!noticeShown_) PaintNotice(out);
    return;
  }
  const VideoState& v = Video();
  const bool full = !valid_;
  if (full) {
    // The attributes are reset before clearing because many terminals erase with the current
    // background, which would colour the margins around the screen.
    out += "\x1b[0m\x1b[2J";
    styleKnown_ = false;
    curRow_ = curCol_ = -1;
    noticeShown_ = false;
  }
  const bool wantCursor = CursorShown() && v.cursorRow < kRows && v.cursorCol < kCols;
  bool hidden = false;
  ShownScreen now;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) now[r][c] = CellAsShown(r, c);
  // Must run before the comparison, so that shown_ holds the text that was really sent and
  // unchanged pictures cost nothing.
  ShowPicturesAsText(now);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const ShownCell cell = now[r][c];
      if (!full && cell == shown_[r][c]) continue;
      // Hides the cursor only once a cell really needs drawing, so an unchanged screen sends no
      // hide and show pair.
      if (!hidden && cursorVisible_ != 0) {
        out += "\x1b[?25l";  // no cursor dancing over the cells being drawn
        cursorVisible_ = 0;
        hidden = true;
      }
      const int tr = r + top_, tc = c + left_;
      // A short run of unchanged cells in the same colours costs less to write
      // again than a cursor move over it.
      if (curRow_ == tr && curCol_ >= left_ && curCol_ < tc && tc - curCol_ <= 3) {
        bool same = true;
        for (int k = curCol_ - left_; k < c && same; ++k) {
          const ShownCell& g = shown_[r][k];
          same = styleKnown_ && g.fg == style_.fg && g.bg == style_.bg &&
                 g.underline == style_.underline && g.blink == style_.blink;
        }
        if (same)
          for (int k = curCol_ - left_; k < c; ++k) PutChar(out, shown_[r][k].ch);
      }
      MoveTo(out, tr, tc);
      SetStyle(out, cell);
      PutChar(out, cell.ch);
      shown_[r][c] = cell;
    }
  }
  valid_ = true;
  // Drawing moves the terminal's cursor, so it is placed last, and shown only once it is in
  // position.
  if (wantCursor) {
    MoveTo(out, v.cursorRow + top_, v.cursorCol + left_);
    if (cursorShapes_) {
      // A short cursor low in the cell is an underline; anything else a block.
      const int start = v.cursorStart & 0x1F, end = v.cursorEnd & 0x1F;
      const int shape = (start >= 4 && end - start <= 3) ? 3 : 1;
      if (shape != cursorShape_) {
        out += shape == 3 ? "\x1b[3 q" : "\x1b[1 q";
        cursorShape_ = shape;
      }
    }
    if (cursorVisible_ != 1) {
      out += "\x1b[?25h";
      cursorVisible_ = 1;
    }
  } else if (cursorVisible_ != 0) {
    out += "\x1b[?25l";
    cursorVisible_ = 0;
  }
}

std::string Painter::ResetSequence() const {
  // Also turns automatic wrapping on (?7h). The tracked pen and cursor are not updated here, so
  // they no longer describe the terminal once these bytes are written.
  return cursorShapes_ ? "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h" : "\x1b[0m\x1b[?25h\x1b[?7h";
}

}  // namespace platform::terminal
