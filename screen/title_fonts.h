// Start-up of the display: the title screen, the two fonts and the palette of
// `tutor`, and the screen mode of the setup programs.
#pragma once
#include <cstdint>

void ShowTitleAndFonts();
// The fonts, palette and border the lessons are shown with (the end of
// ShowTitleAndFonts).
void LoadLessonFonts();
// The screen as ShowTitleAndFonts leaves it, without showing the title.
void ScreenWithoutTitle();
void SetupScreenMode();

// Program data, made from the sources under data/ at build time.
extern const uint8_t kMainFont[256 * 14];
extern const uint8_t kSecondFont[256 * 14];
extern const uint8_t kSetupFont[256 * 14];
extern const uint8_t kTitleScreen[4000];
extern const uint8_t kTutorPalette[16];
