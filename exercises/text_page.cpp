// The text page (directive T): a page of the lesson script on a panel in a
// framed box, with the prompt below it; nothing is asked or counted.
#include <algorithm>
#include <string>
#include <vector>

#include "exercises/choice_screen.h"
#include "exercises/exercises.h"
#include "exercises/refusal.h"
#include "exercises/script_source.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "rules/task_rules.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace platform::literals;
using namespace choosing;

void ShowTextPage() {
  ScriptSource script;
  const task_rules::TextPage page = task_rules::ReadTextPage(script);
  const task_rules::TextPageBox box = task_rules::LayOutTextPage(page);
  if (box.refusal != task_rules::Refusal::None) {
    ShowEmptyTaskNotice();
    return;
  }
  const int n = static_cast<int>(page.lines.size()), w = box.w, C = box.C, R = box.R;
  const std::vector<std::string>& lines = page.lines;
  OpenBox(static_cast<int16_t>(C - 3), static_cast<int16_t>(R - 1), static_cast<int16_t>(C + w + 2),
          static_cast<int16_t>(R + n + 3), 4);
  DrawDivider(R + n, C - 3, C + w + 2);

  platform::Window(C + 1, R + 1, C + w + 4, 25);
  platform::TextAttr(kBoxAttr);
  for (int i = 0; i < n; ++i) {
    platform::GotoXY(1, i + 1);
    platform::CrtWrite(lines[static_cast<size_t>(i)]);
  }

  DrawTitleBand(R, n, C - 1, C + w);

  platform::GotoXY(1, n + 3);
  const int lead = (w - task_rules::kPromptWidth) / 2;
  if (lead > 0) {
    platform::TextAttr(kBoxAttr);
    platform::CrtWrite(std::string(static_cast<size_t>(lead), ' '));
  }
  platform::TextAttr(kBarAttr);
  platform::CrtWrite(" Нажмите <Enter> "_866);
  WholeScreenWindow();

  Session().abortFlag = false;
  while (ReadKeyCode() != kKeyEnter && !Session().abortFlag) {
  }
}
