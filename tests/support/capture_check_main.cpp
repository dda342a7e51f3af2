// Compares a terminal screen, as `tmux capture-pane -e -p -N` prints it, with
// a headless snapshot of the same program and keys: the character, colours,
// underline and blink of every cell of the 80x25 screen.
//   capture_check CAPTURE SNAPSHOT.txt SNAPSHOT.bin [TOP LEFT]
// TOP LEFT: where the screen sits in the capture (0 0 unless centred).
// Under the tutor's two fonts (block specifier 08h) the terminal shows the
// fonts' pictures of words as text (terminal/pictures.h): so does the
// expected screen here.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/frontends/terminal/painter.h"
#include "platform/frontends/terminal/pictures.h"
#include "platform/textmode.h"
#include "screen/font_stand_ins.h"

namespace {
struct Cell {
  char32_t ch = U' ';
  long fg = -1, bg = -1;  // 24-bit colour, -1 the terminal's default
  bool underline = false, blink = false;
};

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool NextUtf8(const std::string& s, size_t& i, char32_t& u) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80             ? 0
              : (b & 0xE0) == 0xC0 ? 1
              : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3
                                   : -1;
  if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
  u = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) u = (u << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += 1 + extra;
  return true;
}

long Ansi16(int n) {
  static const long kRgb[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};
  return kRgb[n & 15];
}

// SGR parameters into the pen. 256-colour and 16-colour values are kept as
// negative codes below -1 so that they compare only with the same mode.
void ApplySgr(const std::string& params, Cell& pen) {
  std::vector<int> p;
  std::stringstream ss(params);
  std::string part;
  while (std::getline(ss, part, ';')) p.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
  if (p.empty()) p.push_back(0);
  for (size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0)
      pen = Cell{};
    else if (v == 4)
      pen.underline = true;
    else if (v == 24)
      pen.underline = false;
    else if (v == 5)
      pen.blink = true;
    else if (v == 25)
      pen.blink = false;
    else if (v >= 30 && v <= 37)
      pen.fg = Ansi16(v - 30);
    else if (v >= 90 && v <= 97)
      pen.fg = Ansi16(v - 90 + 8);
    else if (v >= 40 && v <= 47)
      pen.bg = Ansi16(v - 40);
    else if (v >= 100 && v <= 107)
      pen.bg = Ansi16(v - 100 + 8);
    else if (v == 39)
      pen.fg = -1;
    else if (v == 49)
      pen.bg = -1;
    else if ((v == 38 || v == 48) && i + 1 < p.size()) {
      long c = -1;
      if (p[i + 1] == 2 && i + 4 < p.size()) {
        c = (long{p[i + 2]} << 16) | (p[i + 3] << 8) | p[i + 4];
        i += 4;
      } else if (p[i + 1] == 5 && i + 2 < p.size()) {
        c = -1000 - p[i + 2];
        i += 2;
      }
      (v == 38 ? pen.fg : pen.bg) = c;
    }
  }
}

std::vector<std::vector<Cell>> ParseCapture(const std::string& text) {
  std::vector<std::vector<Cell>> rows;
  std::stringstream ss(text);
  std::string line;
  Cell pen;
  while (std::getline(ss, line)) {
    std::vector<Cell> row;
    size_t i = 0;
    while (i < line.size()) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        size_t end = i + 2;
        while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) ++end;
        if (end < line.size() && line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), pen);
        i = end + 1;
        continue;
      }
      char32_t u;
      if (!NextUtf8(line, i, u)) {
        ++i;
        continue;
      }
      Cell c = pen;
      c.ch = u;
      row.push_back(c);
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Utf8(char32_t u) {
  std::string s;
  platform::AppendUtf8(s, u);
  return s;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: %s CAPTURE SNAPSHOT.txt SNAPSHOT.bin [TOP LEFT]\n", argv[0]);
    return 2;
  }
  const int top = argc == 6 ? std::atoi(argv[4]) : 0, left = argc == 6 ? std::atoi(argv[5]) : 0;
  const auto shown = ParseCapture(ReadAll(argv[1]));
  const std::string txt = ReadAll(argv[2]), bin = ReadAll(argv[3]);
  if (bin.size() != 4000) {
    std::fprintf(stderr, "%s: not a 4000-byte screen\n", argv[3]);
    return 2;
  }
  // The snapshot's header: cursor, then the video state with the palette.
  std::stringstream ss(txt);
  std::string cursorLine, modeLine;
  std::getline(ss, cursorLine);
  std::getline(ss, modeLine);
  unsigned mode, lines, blockSpec, border, pal[16];
  char blink[8];
  if (std::sscanf(modeLine.c_str(),
                  "mode %u lines %u blink %7s blockspec %X border %X palette %X %X %X %X %X %X %X "
                  "%X %X %X %X %X %X %X %X %X",
                  &mode, &lines, blink, &blockSpec, &border, &pal[0], &pal[1], &pal[2], &pal[3],
                  &pal[4], &pal[5], &pal[6], &pal[7], &pal[8], &pal[9], &pal[10], &pal[11],
                  &pal[12], &pal[13], &pal[14], &pal[15]) != 21) {
    std::fprintf(stderr, "%s: no video state line\n", argv[2]);
    return 2;
  }
  const bool blinkOn = std::string(blink) == "on";
  const bool twoFonts = (blockSpec & 3) != ((blockSpec >> 2) & 3);
  // The snapshot's characters, with the pictures of words as the terminal shows them.
  static platform::terminal::ShownScreen expected;
  for (int r = 0; r < 25; ++r) {
    std::string glyphRow;
    std::getline(ss, glyphRow);
    std::vector<char32_t> want;
    for (size_t i = 0; i < glyphRow.size();) {
      char32_t u;
      if (!NextUtf8(glyphRow, i, u)) break;
      want.push_back(u);
    }
    for (int c = 0; c < 80; ++c)
      expected[r][c].ch = c < static_cast<int>(want.size()) ? want[c] : U'?';
  }
  if (blockSpec == 0x08) {
    static uint8_t blank[256 * platform::kGlyphBytes];
    platform::ResetVideo();
    platform::LoadUserFont(0, blank, 0, 256, &MainFontStandIns());
    platform::LoadUserFont(2, blank, 0, 256, &SecondFontStandIns());
    platform::SetBlockSpecifier(0x08);
    std::memcpy(platform::TextMemory(), bin.data(), 4000);
    platform::terminal::ShowPicturesAsText(expected);
  }
  int bad = 0;
  for (int r = 0; r < 25; ++r) {
    std::string got, exp;
    bool rowBad = false;
    for (int c = 0; c < 80; ++c) {
      const auto ch = static_cast<uint8_t>(bin[(r * 80 + c) * 2]);
      const auto attr = static_cast<uint8_t>(bin[(r * 80 + c) * 2 + 1]);
      Cell w;
      w.ch = expected[r][c].ch;
      w.fg = platform::terminal::EgaToRgb(static_cast<uint8_t>(pal[attr & 15]));
      w.bg = platform::terminal::EgaToRgb(
          static_cast<uint8_t>(pal[blinkOn ? (attr >> 4) & 7 : attr >> 4]));
      w.blink = blinkOn && (attr & 0x80);
      const bool text =
          (ch > 0x20 && ch <= 0x40) || (ch >= 0x80 && ch <= 0xAF) || (ch >= 0xE0 && ch <= 0xF1);
      const bool checkUnderline = twoFonts && (!(attr & 8) || text);
      w.underline = twoFonts && (attr & 8) && text;
      const size_t sr = static_cast<size_t>(top + r), sc = static_cast<size_t>(left + c);
      Cell s = sr < shown.size() && sc < shown[sr].size() ? shown[sr][sc] : Cell{U'\0'};
      const bool ok = s.ch == w.ch && s.fg == w.fg && s.bg == w.bg && s.blink == w.blink &&
                      (!checkUnderline || s.underline == w.underline);
      if (!ok) {
        rowBad = true;
        if (++bad <= 12)
          std::printf(
              "row %d col %d: want '%s' fg %06lX bg %06lX%s%s, terminal shows '%s' fg %06lX bg "
              "%06lX%s%s\n",
              r, c, Utf8(w.ch).c_str(), w.fg, w.bg, w.underline ? " underline" : "",
              w.blink ? " blink" : "", Utf8(s.ch).c_str(), s.fg, s.bg,
              s.underline ? " underline" : "", s.blink ? " blink" : "");
      }
      got += Utf8(s.ch ? s.ch : U' ');
      exp += Utf8(w.ch);
    }
    if (rowBad) std::printf("%2d want |%s|\n%2d shown|%s|\n", r, exp.c_str(), r, got.c_str());
  }
  if (bad) std::printf("%d cells differ\n", bad);
  return bad ? 1 : 0;
}
