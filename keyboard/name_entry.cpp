// The dialog that asks the pupil for a surname and a first name; the first name
// is what the praise and scold texts address.
#include "keyboard/name_entry.h"

#include <string>
#include <string_view>

#include "keyboard/editors.h"
#include "keyboard/key_reader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace platform::literals;

namespace {

// One field: the editor at its place; after Esc the "?" and the blank stay, and
// whatever a longer text had left behind them is wiped up to the box's frame.
std::string AskField(int col, int row, const std::string& start) {
  platform::GotoXY(col + 1, row + 1);
  std::string text = EditName(19, " ", start);
  if (text == "?") platform::ClrEol();
  return text;
}

}  // namespace

void EnterPupilName() {
  SaveScreen();
  OpenTitledBox(20, 6, 60, 12);
  // Clearing to the end of a row must stop short of the right frame at column 60.
  platform::Window(1, 1, 60, 25);

  PutChars(7, 30, "Введите фамилию и имя"_866);
  PutChars(10, 23, "Фамилия : "_866);
  PutChars(11, 23, "    Имя : "_866);

  // Only the results journal reads the surname; Esc ("?") counts as none.
  std::string surname = AskField(33, 10, Session().givenSurname);
  std::string name = AskField(33, 11, Session().givenName);
  Session().pupilSurname = surname == "?" ? std::string() : surname;

  platform::Window(1, 1, 80, 25);
  if (name.empty() || name == "?") name = "Incognito";
  Session().pupilName = name;
  RestoreScreen();
}
