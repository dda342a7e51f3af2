#include "platform/frontends/snapshot.h"

#include <cstdio>

#include "platform/cp866.h"
#include "platform/glyphs.h"
#include "platform/textmode.h"

namespace platform {

std::string SnapshotHeader() {
  const VideoState& v = Video();
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "cursor %d %d %s\nmode %d lines %d blink %s blockspec %02X border %02X palette",
                v.cursorRow, v.cursorCol, CursorShown() ? "on" : "off", v.mode, v.scanLines,
                v.blink ? "on" : "off", v.blockSpec, v.border);
  std::string s = buf;
  for (uint8_t p : v.palette) {
    std::snprintf(buf, sizeof buf, " %02X", p);
    s += buf;
  }
  s += '\n';
  return s;
}

std::string SnapshotText() {
  std::string s = SnapshotHeader();
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) AppendUtf8(s, GlyphFor(CellChar(r, c), CellAttr(r, c)));
    s += '\n';
  }
  static const char* kHex = "0123456789ABCDEF";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      uint8_t a = CellAttr(r, c);
      s += kHex[a >> 4];
      s += kHex[a & 15];
    }
    s += '\n';
  }
  return s;
}

bool WriteSnapshot(const std::string& dir, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/%04d", number);
  std::string base = dir + name;
  FILE* f = std::fopen((base + ".bin").c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(TextMemory(), 1, kTextBytes, f) == static_cast<size_t>(kTextBytes);
  ok = std::fclose(f) == 0 && ok;
  std::string text = SnapshotText();
  f = std::fopen((base + ".txt").c_str(), "wb");
  if (!f) return false;
  ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace platform
