#include "platform/frontends/render/render.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::render {

Rgb EgaColour(uint8_t value) {
  return palette::Adapter(value);
}

// Character map select: bits 0-1 give the block of cells with attribute bit 3
// clear, bits 2-3 the block of cells with it set (the VGA's extra bits 4 and 5
// address blocks this machine does not have).
int FontBlockFor(uint8_t blockSpec, uint8_t attr) {
  return (attr & 0x08) ? (blockSpec >> 2) & 3 : blockSpec & 3;
}

const uint8_t* GlyphFor(const VideoState& v, uint8_t ch, uint8_t attr) {
  int block = FontBlockFor(v.blockSpec, attr);
  if (block == 0 && !v.fontLoaded[0]) return kAdapterFont + ch * kGlyphBytes;
  return v.fonts[block] + ch * kGlyphBytes;
}

int CellHeight(const VideoState& v) {
  return v.scanLines == 350 ? 14 : 16;
}

bool HasBlinkingCells(const VideoState& v) {
  if (!v.blink) return false;
  for (int i = 0; i < kRows * kCols; ++i)
    if (v.text[i * 2 + 1] & 0x80) return true;
  return false;
}

namespace {

// A cursor type written for 8-line cells (the usual 6-7) stands for the same
// place in taller cells, as the BIOS's cursor emulation makes it.
void CursorLines(const VideoState& v, int h, int& first, int& last) {
  first = v.cursorStart & 0x1F;
  last = v.cursorEnd & 0x1F;
  if (h > 8 && first < 8 && last < 8) {
    first = first >= 6 ? h - 9 + first : first * h / 8;
    last = last >= 6 ? h - 9 + last : last * h / 8;
  }
}

void Put(Image& img, int x, int y, Rgb c) {
  uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = 0xFF;
}

}  // namespace

namespace {

// What every cell of one picture shares: colours, cursor lines, cell height.
struct Painter {
  Painter(const VideoState& video, const Options& options)
      : v(video), opt(options), h(CellHeight(video)) {
    b = opt.border > 0 ? opt.border : 0;
    for (int i = 0; i < 16; ++i) {
      ink[i] = palette::Ink(v.palette[i], opt.scheme);
      paper[i] = palette::Paper(v.palette[i], opt.scheme);
    }
    // A 14-line font in 16-line cells: the two extra lines stay paper, one
    // above and one below, so the glyph sits in the middle as in the adapter's
    // own font.
    top = h - kGlyphBytes > 0 ? 1 : 0;
    CursorLines(v, h, curFirst, curLast);
    cursorOn = opt.cursorShown && (v.cursorStart & 0x20) == 0 && v.cursorRow < kRows &&
               v.cursorCol < kCols;
  }
  bool Fits(const Image& img) const {
    return img.width == kCols * 8 + 2 * b && img.height == kRows * h + 2 * b &&
           img.rgba.size() == static_cast<size_t>(img.width) * img.height * 4;
  }
  void Cell(Image& out, int row, int col) const {
    const uint8_t ch = v.text[(row * kCols + col) * 2];
    const uint8_t attr = v.text[(row * kCols + col) * 2 + 1];
    const uint8_t* glyph = GlyphFor(v, ch, attr);
    const Rgb fg = ink[attr & 0x0F];
    const Rgb bg = paper[v.blink ? (attr >> 4) & 7 : attr >> 4];
    const bool hideInk = v.blink && (attr & 0x80) && !opt.blinkShown;
    const bool cursorHere = cursorOn && row == v.cursorRow && col == v.cursorCol;
    for (int y = 0; y < h; ++y) {
      const int line = y - top;
      uint8_t bits = line >= 0 && line < kGlyphBytes ? glyph[line] : 0;
      if (hideInk) bits = 0;
      if (cursorHere && y >= curFirst && y <= curLast) bits = 0xFF;
      for (int x = 0; x < 8; ++x)
        Put(out, b + col * 8 + x, b + row * h + y, (bits & (0x80 >> x)) ? fg : bg);
    }
  }
  const VideoState& v;
  const Options& opt;
  int h, b = 0, top = 0, curFirst = 0, curLast = -1;
  bool cursorOn = false;
  Rgb ink[16], paper[16];
};

}  // namespace

void RenderScreen(const VideoState& v, const Options& opt, Image& out) {
  const Painter paint(v, opt);
  const int b = paint.b;
  out.width = kCols * 8 + 2 * b;
  out.height = kRows * paint.h + 2 * b;
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  const Rgb border = palette::Paper(v.border, opt.scheme);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      if (x < b || y < b || x >= out.width - b || y >= out.height - b) Put(out, x, y, border);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) paint.Cell(out, row, col);
}

bool RenderPhaseCells(const VideoState& v, const Options& opt, bool cursorCell, bool blinkingCells,
                      Image& out, CellBox& changed) {
  const Painter paint(v, opt);
  changed = {};
  if (!paint.Fits(out)) return false;
  auto add = [&](int row, int col) {
    paint.Cell(out, row, col);
    if (changed.empty()) {
      changed = {row, col, row, col};
      return;
    }
    changed.top = std::min(changed.top, row);
    changed.left = std::min(changed.left, col);
    changed.bottom = std::max(changed.bottom, row);
    changed.right = std::max(changed.right, col);
  };
  if (blinkingCells && v.blink)
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kCols; ++col)
        if (v.text[(row * kCols + col) * 2 + 1] & 0x80) add(row, col);
  // The cursor of any type, shown or not: its cell looks different in the
  // other phase only when it is visible, and drawing it again is harmless.
  if (cursorCell && v.cursorRow < kRows && v.cursorCol < kCols) add(v.cursorRow, v.cursorCol);
  return true;
}

void CellPixels(const VideoState& v, const Options& opt, const CellBox& box, int& x, int& y, int& w,
                int& h) {
  const int b = opt.border > 0 ? opt.border : 0;
  const int ch = CellHeight(v);
  x = b + box.left * 8;
  y = b + box.top * ch;
  w = (box.right - box.left + 1) * 8;
  h = (box.bottom - box.top + 1) * ch;
}

// PNG, written plainly: the image data in stored (uncompressed) deflate blocks
// keeps the writer a page long and needs no library.
namespace {

uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
  Be32(file, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  file.insert(file.end(), body.begin(), body.end());
  Be32(file, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

}  // namespace

bool WritePng(const std::string& path, const Image& img) {
  if (img.width <= 0 || img.height <= 0) return false;
  std::vector<uint8_t> raw;  // filter byte 0, then RGB
  raw.reserve(static_cast<size_t>(img.height) * (img.width * 3 + 1));
  for (int y = 0; y < img.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
      raw.insert(raw.end(), p, p + 3);
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0;) {
    size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
    if (n == 0) break;
  }
  uint32_t a = 1, s = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    s = (s + a) % 65521;
  }
  Be32(z, (s << 16) | a);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, static_cast<uint32_t>(img.width));
  Be32(ihdr, static_cast<uint32_t>(img.height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
  Chunk(file, "IHDR", ihdr);
  Chunk(file, "IDAT", z);
  Chunk(file, "IEND", {});
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace platform::render
