#include "exercises/refusal.h"

#include <string_view>

#include "keyboard/key_reader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/textmode.h"
#include "screen/cells.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace platform::literals;

namespace {

void ShowNotice(std::string_view message) {
  SaveScreen();
  // Whatever text window the exercise was using, the notice is placed on the
  // whole screen.
  platform::Window(1, 1, platform::kCols, platform::kRows);
  DrawBox(19, 8, 60, 14, 4);
  // The message is centred in the box's 40 inner columns.
  CrtWriteAt(10, 20 + (40 - static_cast<int>(message.size())) / 2, message, kBoxAttr);
  CrtWriteAt(12, 31, " Нажмите <Enter> "_866, kBarAttr);
  Session().giveUpLock = true;
  while (ReadKeyCode() != kKeyEnter) {
  }
  Session().giveUpLock = false;
  RestoreScreen();
}

}  // namespace

void ShowDoesNotFitNotice() {
  ShowNotice("Это задание не помещается на экране"_866);
}
void ShowEmptyTaskNotice() {
  ShowNotice("Это задание пустое"_866);
}
void ShowRefusalNotice(task_rules::Refusal refusal) {
  if (refusal == task_rules::Refusal::Empty)
    ShowEmptyTaskNotice();
  else
    ShowDoesNotFitNotice();
}
