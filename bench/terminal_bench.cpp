// What the terminal front end writes: the bytes for one key that moves a
// highlight bar in a menu, and for a change of the whole screen, in each
// colour mode; and how long painting takes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/cp866.h"
#include "platform/frontends/terminal/painter.h"
#include "platform/textmode.h"
#include "screen/font_stand_ins.h"

using namespace platform;
using namespace platform::terminal;
using namespace platform::literals;

namespace {
uint8_t mainFont[kFontBytes], secondFont[kFontBytes];

// The tutor's state after start-up: two fonts, its palette, a menu box on the
// background of full blocks.
void TutorScreen() {
  ResetVideo();
  for (int c = 0; c < 256; ++c) {
    mainFont[c * kGlyphBytes + 5] = 0x7E;
    secondFont[c * kGlyphBytes + 5] = 0x7E;
    secondFont[c * kGlyphBytes + 12] = 0xFF;
  }
  LoadUserFont(0, mainFont, 0, 256, &MainFontStandIns());
  LoadUserFont(2, secondFont, 0, 256, &SecondFontStandIns());
  SetBlockSpecifier(0x08);
  const uint8_t pal[16] = {0x00, 0x38, 0x07, 0x3F, 0x18, 0x04, 0x01, 0x3B,
                           0x00, 0x38, 0x07, 0x3F, 0x18, 0x04, 0x01, 0x3B};
  for (int i = 0; i < 16; ++i) SetPaletteRegister(i, pal[i]);
  SetCursorType(0x20, 0);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) PutCell(r, c, 0xDB, 0x21);
  const std::string_view items[] = {
      "Правописание приставок      "_866, "Правописание суффиксов      "_866,
      "Н и НН в прилагательных     "_866, "Слитное и раздельное НЕ     "_866,
      "Знаки препинания            "_866};
  for (int i = 0; i < 5; ++i)
    for (size_t c = 0; c < items[i].size(); ++c)
      PutCell(6 + i, 26 + static_cast<int>(c), static_cast<uint8_t>(items[i][c]),
              i == 0 ? 0x43 : 0x20);
}

void MoveBar(int from, int to) {
  for (int c = 26; c < 54; ++c) {
    CellAttr(6 + from, c) = 0x20;
    CellAttr(6 + to, c) = 0x43;
  }
}

void BM_HighlightBarMove(benchmark::State& state) {
  const auto mode = static_cast<ColorMode>(state.range(0));
  TutorScreen();
  Painter p(mode);
  std::string out;
  p.Paint(out);
  int bar = 0;
  size_t bytes = 0, moves = 0;
  for (auto _ : state) {
    const int next = (bar + 1) % 5;
    MoveBar(bar, next);
    bar = next;
    out.clear();
    p.Paint(out);
    bytes += out.size();
    ++moves;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_key"] = static_cast<double>(bytes) / static_cast<double>(moves);
}

void BM_FullScreenChange(benchmark::State& state) {
  const auto mode = static_cast<ColorMode>(state.range(0));
  TutorScreen();
  uint8_t other[kTextBytes];
  for (int i = 0; i < kRows * kCols; ++i) {  // a text page: letters on the box colour
    other[i * 2] = static_cast<uint8_t>(0xA0 + i % 16);
    other[i * 2 + 1] = i % 80 < 40 ? 0x20 : 0x43;
  }
  uint8_t first[kTextBytes];
  std::memcpy(first, TextMemory(), kTextBytes);
  Painter p(mode);
  std::string out;
  p.Paint(out);
  bool flip = false;
  size_t bytes = 0, changes = 0;
  for (auto _ : state) {
    flip = !flip;
    std::memcpy(TextMemory(), flip ? other : first, kTextBytes);
    out.clear();
    p.Paint(out);
    bytes += out.size();
    ++changes;
  }
  state.counters["bytes_per_screen"] = static_cast<double>(bytes) / static_cast<double>(changes);
}
}  // namespace

// 0: 16 colours, 1: 256 colours, 2: truecolor.
BENCHMARK(BM_HighlightBarMove)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FullScreenChange)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_MAIN();
