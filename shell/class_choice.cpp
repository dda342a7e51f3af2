// The class strip (classes 5 to 9) and the leave-program dialog behind Esc.
#include "shell/class_choice.h"

#include <string_view>

#include "keyboard/key_reader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/program.h"
#include "platform/textmode.h"
#include "screen/title_fonts.h"
#include "screen/toolkit.h"
#include "shell/lesson_state.h"

using namespace platform::literals;

void ChooseClass() {
  LessonState& ls = Lesson();

  // The plate of the title image covers the box; only the box's shadow shows.
  OpenBox(23, 12, 57, 17, 4);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 35; ++c)
      platform::PutCell(12 + r, 23 + c, kTitleScreen[((5 + r) * 80 + 21 + c) * 2], 0x1A);

  ShowHintLine(
      24,
      "              ~\x1B \x1A~  -  Выбоp класса             ~Enter~ - Ввод класса              "_866);
  platform::Window(1, 1, 80, 25);
  for (int c = 0; c < platform::kCols; ++c) platform::PutCell(0, c, ' ', 0x20);

  DrawBox(5, 5, 75, 7, 4);
  constexpr std::string_view strip =
      "   5 Класс       6 Класс       7 Класс       8 класс       9 класс   "_866;
  for (size_t i = 0; i < strip.size(); ++i)
    platform::PutCell(6, 6 + static_cast<int>(i), static_cast<uint8_t>(strip[i]), kBoxAttr);
  for (int i = 0; i < 10; ++i) platform::CellChar(0, 37 + i) = kClassWordGlyphs[i];

  int16_t& index = ls.classIndex;
  if (index < 0 || index > 4) index = 0;
  uint16_t key;
  do {
    platform::CellChar(0, 33) = static_cast<uint8_t>(180 + 2 * index);
    platform::CellChar(0, 34) = static_cast<uint8_t>(181 + 2 * index);
    PaintAttr(6, 7 + 14 * index, 17 + 14 * index, kBarAttr);
    key = ReadKeyCode();
    PaintAttr(6, 7 + 14 * index, 17 + 14 * index, kBoxAttr);
    if (key == kKeyLeft)
      index = static_cast<int16_t>(index == 0 ? 4 : index - 1);
    else if (key == kKeyRight)
      index = static_cast<int16_t>(index == 4 ? 0 : index + 1);
    else if (key == kKeyEsc)
      ConfirmExit();
  } while (key != kKeyEnter);

  ls.classNumber = static_cast<int16_t>(index + 5);
  const char digit = static_cast<char>(index + 53);
  ls.menuFileName = std::string(1, digit) + "00.ovl";
  ls.lessonFileName = std::string(1, digit) + "00.cod";
  for (int16_t& c : ls.menuCursor) c = 4;
}

void ConfirmExit() {
  SaveScreen();
  OpenTitledBox(27, 11, 52, 17);
  PutChars(12, 31, "    Выход в DOS    "_866);
  PutChars(15, 31, "Вы уверены ?   Да  "_866);
  PutChars(16, 31, "               Нет "_866);

  // Every key, Enter included, moves the mark: Enter on "Да" leaves it on "Нет".
  int selection = 0;
  uint8_t key;
  do {
    PaintAttr(15 + selection, 45, 49, kBarAttr);
    key = platform::CrtReadKey();
    if (key == 0) platform::CrtReadKey();  // the second half of an extended key
    PaintAttr(15 + selection, 45, 49, kBoxAttr);
    selection = 1 - selection;
  } while (key != 13);

  if (selection == 1) {
    platform::Window(1, 1, 80, 25);
    platform::TextAttr(0x07);
    platform::ClrScr();
    CursorOn();
    platform::SetVideoMode(3);
    platform::Halt(0);
  }
  RestoreScreen();
}
