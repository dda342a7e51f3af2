// What the fonts of the programs look like as text (snapshots, the terminal):
// handed to the platform with each font as it is loaded.
#pragma once
#include "platform/glyphs.h"

// The tutor's main font: its frame, gap and sign marks, arrows and the big
// class digits and word in place of the ordinary characters.
const platform::FontStandIns& MainFontStandIns();
// The second font: its text codes are the ordinary characters with a line under
// them, every other code a piece of the title picture.
const platform::FontStandIns& SecondFontStandIns();
// The setup programs' font: the main font's marks, but the box-drawing codes
// that the big glyphs take in the main font are the ordinary ones.
const platform::FontStandIns& SetupFontStandIns();
// All three, for the platform to know before the front end starts.
void AnnounceFontStandIns();
