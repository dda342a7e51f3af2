// The grading screen: the summary of the counters, the mark in big digits and a
// comment, shown at the end of a lesson part. The mark stays in Score().grade for
// the results row.
#include <string>
#include <string_view>

#include "keyboard/key_reader.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/textmode.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace platform::literals;

namespace {

// Plural endings pick their form from the last digit, except 5 to 19, which all
// take the genitive plural ("11 вопросов", "12 ошибок").
int PluralForm(int16_t n) {
  int k = n;
  if (k >= 20) k %= 10;
  if (k == 1) return 1;
  if (k >= 2 && k <= 4) return 2;
  return 0;
}

void PutChar(int row, int col, uint8_t ch) {
  if (row >= 0 && row < platform::kRows && col >= 0 && col < platform::kCols)
    platform::CellChar(row, col) = ch;
}

void Plain(std::string_view text) {
  platform::TextAttr(kBoxAttr);
  platform::CrtWrite(text);
}

// A number in the highlight colour, right-aligned in `width` (0: as it is).
void Number(int value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  platform::TextAttr(0x23);
  platform::CrtWrite(s);
  platform::TextAttr(0x20);
}

void EndLine() {
  platform::CrtWrite("\r\n");
}

int MarkFor(char kind, int e, int g, int q, int l, int p) {
  switch (kind) {
    case 'Q':
      if (e == 0) return 5;
      if (e <= 2) return 4;
      if (e == 3) return 3;
      if (e <= 5) return 2;
      return 1;
    case 'O':
    case 'R':
      if (e == 0) return 5;
      if (e <= q / 4) return 4;
      if (e <= q / 2) return 3;
      if (e <= (3 * q) / 4) return 2;
      return 1;
    case 'W':
      if (e == 0) return 5;
      if (e <= g / 4) return 4;
      if (e <= g / 2) return 3;
      if (e <= (3 * g) / 4) return 2;
      return 1;
    default:  // 'D'
      if (p == 0 && l == 0) return 5;
      if (l <= 2 && p <= 4) return 4;
      if (l <= 4 && p <= 7) return 3;
      if (l <= 8 && p <= 14) return 2;
      return 1;
  }
}

}  // namespace

std::string QuestionEnding(int16_t n) {
  switch (PluralForm(n)) {
    case 1:
      return "";
    case 2:
      return std::string("а"_866);
    default:
      return std::string("ов"_866);
  }
}

std::string ErrorEnding(int16_t n) {
  switch (PluralForm(n)) {
    case 1:
      return std::string("ку"_866);
    case 2:
      return std::string("ки"_866);
    default:
      return std::string("ок"_866);
  }
}

int16_t MarkForCounters() {
  const ScoreState& s = Score();
  const int e = (s.questionsGiven - s.questionsRight) + (s.lettersGiven - s.lettersRight) +
                (s.signsGiven - s.signsRight) + (s.joinsGiven - s.joinsRight);
  const int g = s.questionsGiven + s.lettersGiven + s.signsGiven + s.joinsGiven;
  const int l = (s.joinsGiven - s.joinsRight) + (s.lettersGiven - s.lettersRight);
  const int p = s.signsGiven - s.signsRight;
  return static_cast<int16_t>(MarkFor(s.lastTaskKind, e, g, s.questionsGiven, l, p));
}

void GradeTask() {
  ScoreState& s = Score();
  s.grade = 10;
  const char kind = s.lastTaskKind;
  if (Session().abortFlag || std::string_view("DOQRW").find(kind) == std::string_view::npos) return;

  SaveScreen();
  OpenTitledBox(20, 4, 60, 17);
  platform::Window(22, 9, 60, 25);  // columns 21-59, rows 8-24

  // A heading longer than the band would run over its shadow: it is cut to the
  // 37 cells of the band (only a pupil name beyond 19 characters gets there).
  std::string heading = std::string("Ваши pезультаты, "_866) + Session().pupilName + "!";
  const int len = static_cast<int>(heading.size());
  const int start = len <= 36 ? 23 + (36 - len) / 2 : 22;
  if (len > 37) heading.resize(37);
  for (size_t i = 0; i < heading.size(); ++i)
    PutChar(5, start + static_cast<int>(i), static_cast<uint8_t>(heading[i]));

  DrawBox(20, 17, 60, 20, 4);
  DrawDivider(17, 20, 60);
  constexpr std::string_view prompt = " Нажмите <Enter> "_866;
  for (size_t i = 0; i < prompt.size(); ++i)
    platform::PutCell(19, 32 + static_cast<int>(i), static_cast<uint8_t>(prompt[i]), 0x43);

  Session().giveUpLock = true;
  platform::TextAttr(0x20);

  const int e = (s.questionsGiven - s.questionsRight) + (s.lettersGiven - s.lettersRight) +
                (s.signsGiven - s.signsRight) + (s.joinsGiven - s.joinsRight);
  const int l = (s.joinsGiven - s.joinsRight) + (s.lettersGiven - s.lettersRight);
  const int p = s.signsGiven - s.signsRight;
  if (kind == 'Q' || kind == 'O' || kind == 'R') {
    Plain("     Вы ответили на "_866);
    Number(s.questionsGiven, 2);
    Plain(" вопpос"_866);
    Plain(QuestionEnding(s.questionsGiven));
    Plain(",");
    EndLine();
    Plain("     из них на "_866);
    Number(s.questionsRight, 2);
    Plain(" пpавильно."_866);
    EndLine();
  } else {
    Plain("        Вы сделали "_866);
    Number(e, 3);
    Plain(" ошиб"_866);
    Plain(ErrorEnding(static_cast<int16_t>(e)));
    Plain(".");
    EndLine();
    if (kind == 'D') {
      Plain("      Из них синтаксических - "_866);
      Number(p, 0);
      Plain(",");
      EndLine();
      Plain("      оpфогpафических - "_866);
      Number(l, 0);
      Plain(".");
      EndLine();
    }
  }

  const int16_t mark = MarkForCounters();
  EndLine();
  Plain("     Я ставлю Вам оценку  "_866);
  platform::TextAttr(0x25);
  platform::CrtWrite(static_cast<char>(196 + 2 * mark));
  platform::CrtWrite(static_cast<char>(197 + 2 * mark));
  Plain(" .");
  EndLine();
  EndLine();

  struct Comment {
    std::string_view first, second;
  };
  static constexpr Comment kComments[5] = {
      {"             Очень плохо!"_866, "   Вы совеpшенно не знаете матеpиал!"_866},
      {"                Плохо!"_866, "     Повтоpите матеpиал еще pаз!"_866},
      {"    Удовлетвоpительно. Советую Вам"_866, "    повтоpить матеpиал еще pаз."_866},
      {"   Вы хоpошо спpавились с заданием."_866, {}},
      {"              Отлично !!!"_866, {}},
  };
  const Comment& c = kComments[mark - 1];
  Plain(c.first);
  EndLine();
  if (!c.second.empty()) {
    Plain(c.second);
    EndLine();
  }

  while (ReadKeyCode() != kKeyEnter) {
  }

  Session().giveUpLock = false;
  RestoreScreen();
  s.grade = mark;
}
