// The text page (directive T): a page of the lesson script on a panel in a
// framed box, with the prompt below it; nothing is asked or counted.
#include <algorithm>
#include <string>

#include "exercises/choice_screen.h"
#include "exercises/exercises.h"
#include "exercises/refusal.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "screen/toolkit.h"

using namespace platform::literals;
using namespace choosing;

namespace {
constexpr int kMaxPageLines = 20;  // the box then runs from row 0 to row 24
constexpr int kMaxPageWidth = 72;  // the frame then runs from column 0 to column 77
constexpr int kPromptWidth = 17;
}  // namespace

void ShowTextPage() {
  std::string lines[kMaxPageLines];
  int n = 0, w = 0;
  if (!AtScriptEnd()) {
    std::string line;
    do {
      ReadScriptLine(line);
      if (FirstChar(line) == '#') break;
      // Lines past what the screen holds are passed over; wide lines are cut.
      if (n >= kMaxPageLines) continue;
      if (line.size() > static_cast<size_t>(kMaxPageWidth)) line.resize(kMaxPageWidth);
      lines[n++] = line;
      w = std::max(w, static_cast<int>(line.size()));
    } while (!AtScriptEnd());
  }
  // An empty page has nothing to show: it is refused like any body that cannot
  // be laid out.
  if (n == 0) {
    ShowEmptyTaskNotice();
    return;
  }
  // A page narrower than its prompt is laid out as wide as the prompt, so the
  // prompt stays inside the box.
  w = std::max(w, kPromptWidth);

  const int C = (80 - w) / 2 - 1;
  const int R = (24 - n) / 2 - 1;
  OpenBox(static_cast<int16_t>(C - 3), static_cast<int16_t>(R - 1), static_cast<int16_t>(C + w + 2),
          static_cast<int16_t>(R + n + 3), 4);
  DrawDivider(R + n, C - 3, C + w + 2);

  platform::Window(C + 1, R + 1, C + w + 4, 25);
  platform::TextAttr(kBoxAttr);
  for (int i = 0; i < n; ++i) {
    platform::GotoXY(1, i + 1);
    platform::CrtWrite(lines[i]);
  }

  for (int r = R; r < R + n; ++r) PaintAttr(r, C - 1, C + w, kPanelAttr);
  PutGlyphs(R + n, C, C + w + 1, kShadowOnDivider);
  PutGlyph(R, C + w + 1, kLowerHalfBlock);
  for (int r = R + 1; r < R + n; ++r) PutGlyph(r, C + w + 1, kFullBlock);

  platform::GotoXY(1, n + 3);
  const int lead = (w - kPromptWidth) / 2;
  if (lead > 0) {
    platform::TextAttr(kBoxAttr);
    platform::CrtWrite(std::string(static_cast<size_t>(lead), ' '));
  }
  platform::TextAttr(kBarAttr);
  platform::CrtWrite(" Нажмите <Enter> "_866);
  WholeScreenWindow();

  KeyboardState& kbd = Kbd();
  kbd.abortFlag = false;
  while (ReadKeyCode() != kKeyEnter && !kbd.abortFlag) {
  }
}
