// Start-up of the display. `tutor` shows its title in the second font with
// bright backgrounds, then settles into two fonts chosen per cell by attribute
// bit 3 and its grey-and-cyan palette; the setup programs load one font only.
#include "screen/title_fonts.h"

#include <cstring>

#include "platform/bioskey.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/textmode.h"
#include "screen/font_stand_ins.h"
#include "screen/toolkit.h"

namespace {

constexpr int kTitleWaits = 8000;       // 1 ms each: about eight seconds
constexpr uint8_t kTutorBorder = 0x38;  // dark grey
// Block 0 for attribute bit 3 clear, block 2 for bit 3 set.
constexpr uint8_t kTwoFontBlocks = 0x08;

void Select350LineMode3() {
  platform::SelectScanLines350(true);
  platform::SetVideoMode(3);
}

}  // namespace

void ShowTitleAndFonts() {
  Select350LineMode3();
  CursorOff();
  platform::LoadUserFont(0, kSecondFont, 0, 256, &SecondFontStandIns());
  CursorOff();
  std::memcpy(platform::TextMemory(), kTitleScreen, sizeof kTitleScreen);
  platform::SetBlink(false);  // the picture uses all sixteen background colours

  for (int i = 0; i < kTitleWaits; ++i) {
    if (platform::BiosKeyWaiting()) break;
    platform::DelayMs(1);
  }

  platform::ClrScr();
  platform::SetBlink(true);
  platform::BiosFlush();  // the key that ended the title must reach nothing
  LoadLessonFonts();
}

void ScreenWithoutTitle() {
  Select350LineMode3();
  CursorOff();
  LoadLessonFonts();
}

void LoadLessonFonts() {
  platform::LoadUserFont(0, kMainFont, 0, 256, &MainFontStandIns());
  platform::LoadUserFont(2, kSecondFont, 0, 256, &SecondFontStandIns());
  platform::SetBlockSpecifier(kTwoFontBlocks);
  for (int reg = 0; reg < 16; ++reg) platform::SetPaletteRegister(reg, kTutorPalette[reg]);
  platform::SetBorder(kTutorBorder);
  platform::SetBlink(true);
}

void SetupScreenMode() {
  Select350LineMode3();
  platform::LoadUserFont(0, kSetupFont, 0, 256, &SetupFontStandIns());
  platform::SetBlink(true);
}
