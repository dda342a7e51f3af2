#include "exercises/typing_common.h"

#include <initializer_list>

#include "exercises/script_source.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace platform::literals;

namespace typing {

namespace {

std::string_view Blanks(size_t n) {
  static const std::string blanks(80, ' ');
  return std::string_view(blanks).substr(0, n);
}

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

}  // namespace

void ReadStatement(Statement& st) {
  st = Statement{};
  platform::TextAttr(kBoxAttr);
  ScriptSource script;
  const task_rules::TypingStatement read =
      task_rules::ReadTypingStatement(script, Session().taskPrefix, Session().taskIndent);
  st.text = read.text;
  st.lines = static_cast<int16_t>(read.lines);
  st.width = static_cast<int16_t>(read.width);
}

LineBlock NewLineBlock(uint8_t size, std::string_view text) {
  return {StoreText(text, size - 1u), size};
}

void BlockSet(LineBlock& b, std::string_view text) {
  if (b.size > 0) SetBlockText(b.data, b.size - 1u, text);
}

void PlaceCursor(int row, int col) {
  if (row < 0 || row >= platform::kRows || col < 0 || col >= platform::kCols) return;
  platform::GotoXY(col + 1, row + 1);
}

void DrawTaskBox(int C, int R, int Wd, int bottom, const Statement& st, int sShift,
                 bool writeTaskNumber) {
  const int s = st.lines;
  OpenBox(static_cast<int16_t>(C - 3), static_cast<int16_t>(R - 1),
          static_cast<int16_t>(C + Wd + 2), static_cast<int16_t>(bottom), 4);
  DrawDivider(R + s, C - 3, C + Wd + 2);

  // The statement lines follow one another at the same column: the window's left
  // edge is put there, so that the CR of each LF CR returns to it.
  const int left = C + sShift;
  if (left >= 0 && left < platform::kCols && R >= 0 && R < platform::kRows) {
    platform::Window(left + 1, R + 1, platform::kCols, platform::kRows);
    platform::TextAttr(kPanelAttr);
    platform::CrtWrite(st.text);
    platform::Window(1, 1, platform::kCols, platform::kRows);
  }
  if (writeTaskNumber) CrtWriteAt(R, left, std::to_string(Score().taskNumber), kPanelAttr);

  DrawTitleBand(R, s, C - 1, C + Wd);
  platform::TextAttr(kBoxAttr);
}

void EndBoxAndWait(int C, int Wd, int top, int promptRow, int promptCol) {
  FillRow(23);
  FillRow(24);
  DrawBox(static_cast<int16_t>(C - 3), static_cast<int16_t>(top), static_cast<int16_t>(C + Wd + 2),
          static_cast<int16_t>(top + 3), 4);
  DrawDivider(top, C - 3, C + Wd + 2);
  CrtWriteAt(promptRow, promptCol, " Нажмите <Enter> "_866, kBarAttr);
  Session().giveUpLock = true;
  while (ReadKeyCode() != kKeyEnter) {
  }
  Session().giveUpLock = false;
}

std::string LetterHelpRow23() {
  return Cat({" ~\x1B~ ~\x1A~   "_866, "- управление курсором"_866, Blanks(6),
              "~BackSpace~ - удаление символа слева от курсора "_866});
}

std::string LetterHelpRow24() {
  return Cat({" ~Enter~ - ввод ответа"_866, Blanks(14), "~Delete~"_866, Blanks(4),
              "- удаление символа над курсором"_866, Blanks(5)});
}

std::string LetterEntryJoinHelp() {
  return Cat({Blanks(7), "~Пробел~ \x15 раздельно"_866, Blanks(7), "~ - ~\x15 дефис"_866, Blanks(8),
              "~/~ \x15 слитно (или ~Enter~)"_866, Blanks(8)});
}

std::string PunctuationJoinHelp() {
  return Cat({Blanks(8), "~/~ или ~Enter~ \x15 слитно"_866, Blanks(8),
              "~Пробел~ \x15 раздельно"_866, Blanks(7), "~ - ~\x15 дефис"_866, Blanks(9)});
}

std::string SignHelp() {
  return Cat({Blanks(29), "Введите знак пpепинания"_866, Blanks(28)});
}

void ShowLetterHelp() {
  ShowHintLine(23, LetterHelpRow23());
  ShowHintLine(24, LetterHelpRow24());
}

void ShowLetterEntryJoinHelp() {
  FillRow(23);
  ShowHintLine(24, LetterEntryJoinHelp());
}

void ShowPunctuationJoinHelp() {
  FillRow(23);
  ShowHintLine(24, PunctuationJoinHelp());
}

void ShowSignHelp() {
  FillRow(23);
  ShowHintLine(24, SignHelp());
}

}  // namespace typing
