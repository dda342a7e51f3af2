// The punctuation exercise (D, d): a statement panel over a text, line for line,
// with sign places, join places and letter gaps visited in reading order; at the
// end the text is laid out again (justified, centred or as typed) keeping the
// colours of the answers. Mode 1 repeats the exercise until it is done without
// an error.
#include <algorithm>
#include <cstring>
#include <string>

#include "exercises/exercises.h"
#include "exercises/line_layout.h"
#include "exercises/refusal.h"
#include "exercises/script_source.h"
#include "exercises/typing_common.h"
#include "keyboard/editors.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/bioskey.h"
#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/textmode.h"
#include "rules/task_rules.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace typing;

namespace {

constexpr int kMaxLines = task_rules::kPunctuationLines;
constexpr int kMaxPlaces = task_rules::kPunctuationPlaces;
constexpr int kMaxLineChars = task_rules::kPunctuationLineChars;
constexpr uint8_t kBlockSize = kMaxLineChars + 1;

using task_rules::PlaceKind;

struct Place {
  int line = 0;        // 1-based
  std::string answer;  // as written, at most 3 characters
  PlaceKind kind = PlaceKind::Letter;
};

struct Text {
  LineBlock lines[kMaxLines];
  char kind[kMaxLines] = {};
  int n = 0;         // lines held
  int allLines = 0;  // lines of the body, also past the capacity
  Place places[kMaxPlaces];
  int placeCount = 0;  // places held
  int allPlaces = 0;
  int tw = 0;
  bool tooLong = false;  // a line that, with the room for its answers, no block holds
};

void ReadText(Text& tx) {
  ScriptSource script;
  const task_rules::PunctuationText text = task_rules::ReadPunctuationText(script);
  tx.allLines = static_cast<int>(text.lines.size());
  tx.allPlaces = text.allPlaces;
  tx.tw = text.width;
  tx.tooLong = text.tooLongLine != 0;
  // Lines and places past what the exercise holds are counted, not kept.
  for (int i = 0; i < tx.allLines && i < kMaxLines; ++i) {
    const task_rules::PunctuationLine& pl = text.lines[static_cast<size_t>(i)];
    for (const task_rules::PunctuationPlace& p : pl.places)
      if (tx.placeCount < kMaxPlaces) tx.places[tx.placeCount++] = Place{i + 1, p.answer, p.kind};
    tx.lines[tx.n] = NewLineBlock(kBlockSize, pl.text);
    tx.kind[tx.n] = pl.layout;
    ++tx.n;
  }
}

// The answer as it is compared with the script's answer.
std::string ComparisonForm(const std::string& answer, PlaceKind kind) {
  std::string c = answer;
  if (kind == PlaceKind::Join) {
    if (c == " ")
      c = "|";
    else if (c == "-")
      c = "~";
  } else if (kind == PlaceKind::Sign) {
    std::replace(c.begin(), c.end(), ' ', '_');
  }
  return c;
}

// The answer as a wrong one is shown: nothing and blanks get a visible glyph.
std::string WrongForm(const std::string& answer, PlaceKind kind) {
  std::string s = answer;
  if (kind == PlaceKind::Letter && s.empty())
    s = std::string(1, kEmptyWrong);
  else if (kind == PlaceKind::Join && s == " ")
    s = std::string(1, kBlankWrong);
  else if (kind == PlaceKind::Sign)
    std::replace(s.begin(), s.end(), ' ', kBlankWrong);
  return s;
}

enum class Outcome { Done, Aborted, Refused };

Outcome RunAttempt() {
  SavedScreen saved;
  platform::HeapScope scope;
  platform::Window(1, 1, 80, 25);
  Statement st;
  ReadStatement(st);
  Text tx;
  ReadText(tx);
  const int s = st.lines, tw = tx.tw;
  const task_rules::PunctuationBox box =
      task_rules::LayOutPunctuation(s, st.width, tw, tx.allLines, tx.allPlaces, tx.tooLong);
  const int Wd = box.Wd, H = box.H, C = box.C, R = box.R, sShift = box.sShift;
  if (!box.fits) {
    scope.End();
    saved.Restore();
    ShowDoesNotFitNotice();
    return Outcome::Refused;
  }

  DrawTaskBox(C, R, Wd, R + H + 2, st, sShift, false);
  for (int i = 0; i < tx.n; ++i) CrtWriteAt(R + s + 2 + i, C, BlockText(tx.lines[i]), kBoxAttr);

  int prevLine = 0;
  size_t from = 0;
  for (int p = 0; p < tx.placeCount; ++p) {
    const Place& pl = tx.places[p];
    LineBlock& block = tx.lines[pl.line - 1];
    std::string t(BlockText(block));
    const int row = R + s + 1 + pl.line;
    if (pl.line != prevLine) {
      CrtWriteAt(row, C, t, kBoxAttr);
      const int pad = C + Wd + 1 - (C + static_cast<int>(t.size())) + 1;
      if (pad > 0) CrtWriteAt(row, C + static_cast<int>(t.size()), std::string(pad, ' '), kBoxAttr);
      prevLine = pl.line;
      from = 0;
    }
    const size_t k = t.find_first_of(std::string{kGapMark1, kSignMark, kJoinMark}, from);
    if (k == std::string::npos) continue;
    const PlaceKind kind = t[k] == kGapMark1
                               ? PlaceKind::Letter
                               : (t[k] == kSignMark ? PlaceKind::Sign : PlaceKind::Join);
    const int col = C + static_cast<int>(k);

    if (kind == PlaceKind::Letter)
      ShowLetterHelp();
    else if (kind == PlaceKind::Sign)
      ShowSignHelp();
    else
      ShowPunctuationJoinHelp();

    size_t markLen = 2;
    if (kind == PlaceKind::Letter) {
      CrtWriteAt(row, col, std::string{kGapMark1, kGapMark2}, kAskedAttr);
    } else if (kind == PlaceKind::Sign) {
      CrtWriteAt(row, col, std::string{kHighlight, ' '}, kAskedAttr);
    } else {
      CrtWriteAt(row, col, std::string{kHighlight}, kAskedAttr);
      markLen = 1;
    }
    platform::TextAttr(kBoxAttr);
    platform::CrtWrite(t.substr(std::min(k + markLen, t.size())) + "  ");
    PlaceCursor(row, col);
    if (kind != PlaceKind::Join) platform::BiosWaitKeyWaiting();

    // Only the sign glyph goes: the blank after it stays behind the answer.
    t.erase(k, kind == PlaceKind::Letter ? 2 : 1);
    BlockSet(block, t);
    const std::string trailer = t.substr(k) + "  ";
    std::string answer;
    if (kind == PlaceKind::Letter)
      answer = EditLetters(2, trailer);
    else if (kind == PlaceKind::Sign)
      answer = EditSigns(static_cast<uint16_t>(pl.answer.size()), trailer);
    else
      answer = ReadSignKey(trailer);

    if (Session().abortFlag) return Outcome::Aborted;
    ScoreState& sc = Score();
    int16_t& given = kind == PlaceKind::Letter ? sc.lettersGiven
                     : kind == PlaceKind::Sign ? sc.signsGiven
                                               : sc.joinsGiven;
    int16_t& right = kind == PlaceKind::Letter ? sc.lettersRight
                     : kind == PlaceKind::Sign ? sc.signsRight
                                               : sc.joinsRight;
    ++given;
    if (kind == PlaceKind::Sign && answer.empty()) answer = " ";
    const bool isRight = ComparisonForm(answer, kind) == pl.answer;
    std::string shown = answer;
    if (isRight)
      ++right;
    else
      shown = WrongForm(answer, kind);

    CrtWriteAt(row, col, shown, isRight ? kRightAttr : kWrongAttr);
    platform::TextAttr(kBoxAttr);
    platform::CrtWrite(t.substr(k) + "  ");
    t.insert(k, shown);
    BlockSet(block, t);
    from = k + shown.size();
  }

  // The final layout: the rows change in place, so the answers keep their colours.
  int maxLen = 0;
  for (int i = 0; i < tx.n; ++i)
    maxLen = std::max(maxLen, static_cast<int>(BlockText(tx.lines[i]).size()));
  const std::string indent(static_cast<size_t>(std::max(0, (tw - maxLen) / 2)), ' ');
  for (int i = 0; i < tx.n; ++i) {
    const std::string t(BlockText(tx.lines[i]));
    std::string laid;
    if (tx.kind[i] == '*')
      laid = t;
    else if (tx.kind[i] == '=')
      laid = CenterLine(t, maxLen);
    else
      laid = JustifyLine(t, maxLen);
    MorphLine(static_cast<int16_t>(C), static_cast<int16_t>(R + s + 2 + i), indent + laid);
  }

  EndBoxAndWait(C, Wd, R + H + 2, R + H + 4, C + (Wd - 17) / 2 - 2);
  return Outcome::Done;
}

}  // namespace

void Punctuation(PunctuationMode mode) {
  for (;;) {
    const int16_t start = GetScriptPos();
    if (RunAttempt() != Outcome::Done || mode != PunctuationMode::UntilRight) return;
    ScoreState& sc = Score();
    const int errors = (sc.lettersGiven - sc.lettersRight) + (sc.signsGiven - sc.signsRight) +
                       (sc.joinsGiven - sc.joinsRight);
    if (errors == 0) return;
    SetScriptPos(start);
    sc.lettersGiven = sc.lettersRight = sc.signsGiven = sc.signsRight = 0;
    sc.joinsGiven = sc.joinsRight = 0;
  }
}
