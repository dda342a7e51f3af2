// Draws the programs' icons from their own glyphs: two characters of the
// adapter font the tutor's screens are drawn with, scaled up whole pixels at a
// time, in the colours of the text screen. Writes OUTDIR/SIZExSIZE/apps/NAME.png
// for every size.
//   icongen OUTDIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/frontends/render/render.h"

namespace {

using platform::render::Image;
using platform::render::Rgb;

struct Icon {
  const char* name;
  unsigned char glyphs[2];  // CP866 codes
  Rgb paper, ink, frame;
};

// Blue, green and red paper of the text screen's palette; yellow and white ink.
const Icon kIcons[] = {
    {"org.russtutor.Tutor", {0x80, 0xEF}, {0, 0, 170}, {255, 255, 85}, {85, 255, 255}},  // Ая
    {"org.russtutor.Keyletters", {0x81, 0xA1}, {0, 170, 0}, {255, 255, 255}, {255, 255, 85}},  // Бб
    {"org.russtutor.Keysigns", {',', '!'}, {170, 0, 0}, {255, 255, 255}, {255, 255, 85}},
};

const int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

void Put(Image& img, int x, int y, Rgb c) {
  uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = 255;
}

Image Draw(const Icon& icon, int size) {
  Image img;
  img.width = img.height = size;
  img.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
  const int frame = size / 16;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool edge = x < frame || y < frame || x >= size - frame || y >= size - frame;
      Put(img, x, y, edge ? icon.frame : icon.paper);
    }
  // Two glyphs of 8x14 pixels side by side, as large as fits in the frame.
  const int inner = size - 2 * frame;
  int scale = inner / 16;
  if (scale < 1) scale = 1;
  const int left = (size - 16 * scale) / 2, top = (size - 14 * scale) / 2;
  for (int g = 0; g < 2; ++g) {
    const uint8_t* rows = &platform::render::kAdapterFont[icon.glyphs[g] * 14];
    for (int row = 0; row < 14; ++row)
      for (int bit = 0; bit < 8; ++bit) {
        if (!(rows[row] & (0x80 >> bit))) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) {
            const int x = left + (g * 8 + bit) * scale + dx, y = top + row * scale + dy;
            if (x >= 0 && y >= 0 && x < size && y < size) Put(img, x, y, icon.ink);
          }
      }
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: icongen OUTDIR\n", stderr);
    return 2;
  }
  for (int size : kSizes) {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) /
                                      (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Icon& icon : kIcons) {
      const std::string path = (dir / (std::string(icon.name) + ".png")).string();
      if (!platform::render::WritePng(path, Draw(icon, size))) {
        std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
