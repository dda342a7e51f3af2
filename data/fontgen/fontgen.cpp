// Build step: turns the text-art sources of data/ into the program data of the
// title screen and the fonts (screen/title_fonts.h). Any mistake in a source
// stops the build with the file and line, so a bad picture never ships.
//
//   fontgen OUT.cpp ADAPTER.cpp BASE.font MAIN.font BIG.font TITLE.txt PALETTE.txt
//
// ADAPTER.cpp gets the ordinary glyphs alone: the picture renderer shows them
// where no program font is loaded, as an adapter shows its own.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 14;
using Glyph = std::array<uint8_t, kLines>;
using Font = std::array<Glyph, 256>;

struct Source {
  std::string name;
  std::vector<std::string> lines;
  size_t at = 0;  // next line to read

  [[noreturn]] void Fail(const std::string& what) const {
    std::fprintf(stderr, "%s:%zu: %s\n", name.c_str(), at, what.c_str());
    std::exit(1);
  }
  bool Next(std::string& line) {  // the next line that is not blank or a comment
    while (at < lines.size()) {
      line = lines[at++];
      size_t hash = line.find('#');
      // '#' is also ink in pictures: a comment is '#' then a blank (or nothing),
      // at the start of a line or after a blank.
      if (hash != std::string::npos && (hash == 0 || line[hash - 1] == ' ') &&
          (hash + 1 == line.size() || line[hash + 1] == ' '))
        line.erase(hash);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
      if (!line.empty()) return true;
    }
    return false;
  }
  std::string Raw() {  // the next line as it stands (a picture row)
    if (at >= lines.size()) Fail("the picture ends early");
    std::string l = lines[at++];
    while (!l.empty() && l.back() == '\r') l.pop_back();
    return l;
  }
};

Source Read(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "fontgen: cannot read %s\n", path);
    std::exit(1);
  }
  Source s;
  s.name = path;
  for (std::string l; std::getline(in, l);) s.lines.push_back(l);
  return s;
}

int Hex(Source& s, const std::string& t) {
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 16);
  if (t.empty() || *end != '\0' || v < 0 || v > 255) s.Fail("not a hex byte: '" + t + "'");
  return static_cast<int>(v);
}

int Num(Source& s, const std::string& t) {
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0' || v < 0 || v > 1000) s.Fail("not a number: '" + t + "'");
  return static_cast<int>(v);
}

// One picture row of `width` pixels: '#' ink, '.' paper.
std::vector<bool> Row(Source& s, size_t width) {
  std::string l = s.Raw();
  if (l.size() != width)
    s.Fail("a picture row must be " + std::to_string(width) + " pixels wide: '" + l + "'");
  std::vector<bool> px(width);
  for (size_t i = 0; i < width; ++i) {
    if (l[i] != '#' && l[i] != '.') s.Fail("a picture row holds only '#' and '.'");
    px[i] = l[i] == '#';
  }
  return px;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// Reads 'glyph HH' (8 wide) and 'pair HH HH' (16 wide) pictures into `font`.
void ReadGlyphs(Source& s, Font& font, std::array<bool, 256>& seen) {
  std::string line;
  while (s.Next(line)) {
    auto w = Words(line);
    std::vector<int> codes;
    if (w[0] == "glyph" && w.size() == 2)
      codes = {Hex(s, w[1])};
    else if (w[0] == "pair" && w.size() == 3)
      codes = {Hex(s, w[1]), Hex(s, w[2])};
    else if (w[0] == "blank" && w.size() == 3) {
      for (int c = Hex(s, w[1]); c <= Hex(s, w[2]); ++c) {
        font[c] = Glyph{};
        seen[c] = true;
      }
      continue;
    } else
      s.Fail("expected 'glyph HH', 'pair HH HH' or 'blank HH HH'");
    for (int c : codes) {
      if (seen[c]) s.Fail("code " + w[1] + " drawn twice");
      seen[c] = true;
    }
    for (int k = 0; k < kLines; ++k) {
      auto px = Row(s, 8 * codes.size());
      for (size_t g = 0; g < codes.size(); ++g) {
        uint8_t b = 0;
        for (int i = 0; i < 8; ++i)
          if (px[g * 8 + i]) b |= static_cast<uint8_t>(0x80 >> i);
        font[codes[g]][k] = b;
      }
    }
  }
}

// Codes of the second font that repeat the main font's text with a line under
// it: the blank, digits and punctuation, the Cyrillic letters (and Ё ё).
bool SecondFontText(int c) {
  return (c >= 0x20 && c <= 0x40) || (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF1);
}
constexpr int kUnderline = 13;

struct Title {
  uint8_t image[4000] = {};
  std::vector<Glyph> pieces;  // distinct cell pictures, in order of first use
  std::map<Glyph, int> index;
  std::vector<bool> drawn = std::vector<bool>(2000, false);
  int Piece(const Glyph& g) {
    auto it = index.find(g);
    if (it != index.end()) return it->second;
    pieces.push_back(g);
    return index[g] = static_cast<int>(pieces.size()) - 1;
  }
  void Put(int col, int row, int piece, int attr) {
    image[(row * 80 + col) * 2] = static_cast<uint8_t>(piece);  // piece number for now
    image[(row * 80 + col) * 2 + 1] = static_cast<uint8_t>(attr);
    drawn[row * 80 + col] = true;
  }
};

void CheckArea(Source& s, int col, int row, int w, int h) {
  if (w < 1 || h < 1 || col + w > 80 || row + h > 25) s.Fail("the area leaves the 80x25 screen");
}

void ReadTitle(Source& s, Title& t) {
  std::map<std::string, Glyph> named;
  std::string line;
  while (s.Next(line)) {
    auto w = Words(line);
    if (w[0] == "piece" && w.size() == 2) {
      Glyph g{};
      for (int k = 0; k < kLines; ++k) {
        auto px = Row(s, 8);
        for (int i = 0; i < 8; ++i)
          if (px[i]) g[k] |= static_cast<uint8_t>(0x80 >> i);
      }
      named[w[1]] = g;
    } else if (w[0] == "fill" && w.size() == 7) {
      int col = Num(s, w[1]), row = Num(s, w[2]), wd = Num(s, w[3]), ht = Num(s, w[4]);
      int attr = Hex(s, w[5]);
      CheckArea(s, col, row, wd, ht);
      auto it = named.find(w[6]);
      if (it == named.end()) s.Fail("no piece named " + w[6]);
      int p = t.Piece(it->second);
      for (int r = row; r < row + ht; ++r)
        for (int c = col; c < col + wd; ++c) t.Put(c, r, p, attr);
    } else if (w[0] == "region" && w.size() == 5) {
      int col = Num(s, w[1]), row = Num(s, w[2]), wd = Num(s, w[3]), ht = Num(s, w[4]);
      CheckArea(s, col, row, wd, ht);
      std::vector<int> attrs(static_cast<size_t>(wd * ht), -1);
      std::string l;
      if (!s.Next(l)) s.Fail("region without attributes");
      auto a = Words(l);
      if (a[0] == "attr" && a.size() == 2) {
        for (int& v : attrs) v = Hex(s, a[1]);
      } else if (a[0] == "attrs" && a.size() == 1) {
        for (int r = 0; r < ht; ++r) {
          if (!s.Next(l)) s.Fail("attribute rows end early");
          auto v = Words(l);
          if (static_cast<int>(v.size()) != wd) s.Fail("an attribute row needs one value per cell");
          for (int c = 0; c < wd; ++c)
            attrs[static_cast<size_t>(r * wd + c)] = Hex(s, v[static_cast<size_t>(c)]);
        }
      } else
        s.Fail("expected 'attr HH' or 'attrs'");
      if (!s.Next(l) || l != "pixels") s.Fail("expected 'pixels'");
      std::vector<std::vector<bool>> px;
      for (int y = 0; y < ht * kLines; ++y) px.push_back(Row(s, static_cast<size_t>(wd * 8)));
      if (!s.Next(l) || l != "end") s.Fail("expected 'end' after the pixels");
      for (int r = 0; r < ht; ++r)
        for (int c = 0; c < wd; ++c) {
          Glyph g{};
          for (int k = 0; k < kLines; ++k)
            for (int i = 0; i < 8; ++i)
              if (px[static_cast<size_t>(r * kLines + k)][static_cast<size_t>(c * 8 + i)])
                g[k] |= static_cast<uint8_t>(0x80 >> i);
          t.Put(col + c, row + r, t.Piece(g), attrs[static_cast<size_t>(r * wd + c)]);
        }
    } else {
      s.Fail("expected 'piece', 'fill' or 'region'");
    }
  }
  for (size_t i = 0; i < t.drawn.size(); ++i)
    if (!t.drawn[i]) {
      std::fprintf(stderr, "%s: cell %zu,%zu is never drawn\n", s.name.c_str(), i % 80, i / 80);
      std::exit(1);
    }
}

void Emit(std::FILE* f, const char* name, const uint8_t* bytes, size_t n) {
  std::fprintf(f, "extern const uint8_t %s[%zu];\nconst uint8_t %s[%zu] = {", name, n, name, n);
  for (size_t i = 0; i < n; ++i) std::fprintf(f, "%s0x%02X,", i % 14 == 0 ? "\n  " : " ", bytes[i]);
  std::fprintf(f, "\n};\n\n");
}

void EmitFont(std::FILE* f, const char* name, const Font& font) {
  std::vector<uint8_t> bytes;
  for (const Glyph& g : font) bytes.insert(bytes.end(), g.begin(), g.end());
  Emit(f, name, bytes.data(), bytes.size());
}

bool WriteAdapterFont(const char* path, const Font& base) {
  std::string tmp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", path);
    return false;
  }
  std::fprintf(f,
               "// Made by data/fontgen from data/cp866_8x14.font; do not edit.\n"
               "#include \"platform/frontends/render/render.h\"\n\n"
               "namespace platform::render {\n\n");
  EmitFont(f, "kAdapterFont", base);
  std::fprintf(f, "}  // namespace platform::render\n");
  if (std::fclose(f) != 0 || std::rename(tmp.c_str(), path) != 0) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: fontgen OUT.cpp ADAPTER.cpp BASE.font MAIN.font BIG.font TITLE.txt "
                 "PALETTE.txt\n");
    return 2;
  }
  --argc;
  const char* adapterOut = argv[2];
  for (int i = 2; i < argc; ++i) argv[i] = argv[i + 1];
  Font base{};
  std::array<bool, 256> seen{};
  Source baseSrc = Read(argv[2]);
  ReadGlyphs(baseSrc, base, seen);
  for (int c = 0; c < 256; ++c)
    if (!seen[c]) {
      std::fprintf(stderr, "%s: code %02X has no glyph\n", argv[2], c);
      return 1;
    }

  Font main = base;
  std::array<bool, 256> own{};
  Source mainSrc = Read(argv[3]), bigSrc = Read(argv[4]);
  ReadGlyphs(mainSrc, main, own);
  ReadGlyphs(bigSrc, main, own);

  // The setup programs' keyboard picture needs the box-drawing characters.
  Font setup = main;
  for (int c = 0xB4; c <= 0xCF; ++c) setup[c] = base[c];

  Title title;
  Source titleSrc = Read(argv[5]);
  ReadTitle(titleSrc, title);
  std::vector<int> free;
  for (int c = 0; c < 256; ++c)
    if (!SecondFontText(c)) free.push_back(c);
  if (title.pieces.size() > free.size()) {
    std::fprintf(stderr, "%s: the title needs %zu distinct cells, the second font holds %zu\n",
                 argv[5], title.pieces.size(), free.size());
    return 1;
  }
  Font second{};
  for (int c = 0; c < 256; ++c)
    if (SecondFontText(c)) {
      second[c] = main[c];
      second[c][kUnderline] = 0xFF;
    }
  for (size_t p = 0; p < title.pieces.size(); ++p) second[free[p]] = title.pieces[p];
  for (int i = 0; i < 2000; ++i)
    title.image[i * 2] = static_cast<uint8_t>(free[title.image[i * 2]]);

  uint8_t palette[16];
  Source palSrc = Read(argv[6]);
  int n = 0;
  for (std::string l; palSrc.Next(l);)
    for (const std::string& w : Words(l)) {
      if (n == 16) palSrc.Fail("more than 16 palette registers");
      palette[n++] = static_cast<uint8_t>(Hex(palSrc, w));
      if (palette[n - 1] > 0x3F) palSrc.Fail("a palette register holds 6 bits");
    }
  if (n != 16) palSrc.Fail("16 palette registers expected");

  if (!WriteAdapterFont(adapterOut, base)) return 1;
  std::string outName = std::string(argv[1]) + ".tmp";
  std::FILE* f = std::fopen(outName.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", argv[1]);
    return 1;
  }
  std::fprintf(f,
               "// Made by data/fontgen from the text-art sources of data/; do not edit.\n"
               "// The title uses %zu of the second font's %zu picture codes.\n"
               "#include \"screen/title_fonts.h\"\n\n",
               title.pieces.size(), free.size());
  EmitFont(f, "kMainFont", main);
  EmitFont(f, "kSecondFont", second);
  EmitFont(f, "kSetupFont", setup);
  Emit(f, "kTitleScreen", title.image, sizeof title.image);
  Emit(f, "kTutorPalette", palette, sizeof palette);
  if (std::fclose(f) != 0 || std::rename(outName.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "fontgen: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("fontgen: %zu title pieces of %zu\n", title.pieces.size(), free.size());
  return 0;
}
