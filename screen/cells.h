// The glyph codes and colour attributes the tutor's screens are drawn with, by
// name: one place for each, shared by the toolkit, the dialogs and the exercises.
#pragma once
#include <cstdint>

// Glyphs of the tutor's main font (codes 1-30) and the block characters.
constexpr uint8_t kDividerLeft = 10, kDividerLine = 11, kDividerRight = 12;
constexpr uint8_t kGapMarkLeft = 14, kGapMarkRight = 15;  // a letter gap over two cells
constexpr uint8_t kShadowOnDivider = 17, kShadowOnBottom = 18;
constexpr uint8_t kJoinGlyph = 23;  // a place where two parts may join or part
constexpr uint8_t kArrowUp = 24, kArrowDown = 25, kArrowRight = 26, kArrowLeft = 27;
constexpr uint8_t kFullBlock = 219, kLowerHalfBlock = 220;
// The word "класс" of the top row, in ten glyphs of the title font.
inline constexpr uint8_t kClassWordGlyphs[10] = {190, 191, 192, 193, 194, 195, 196, 197, 196, 197};

// Attributes: the box, right and wrong answers, the bar of hints and prompts,
// the title band, a marked line in the box and on the bar, the place asked.
constexpr uint8_t kBoxAttr = 0x20, kRightAttr = 0x23, kWrongAttr = 0x25;
constexpr uint8_t kBarAttr = 0x43, kPanelAttr = 0x67, kMarkedAttr = 0x2B, kMarkedBarAttr = 0x4B;
constexpr uint8_t kAskedAttr = 0xA3;
