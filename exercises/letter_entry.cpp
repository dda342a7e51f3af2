// The letter-entry exercise (W): a statement panel over a text in two columns
// with letter gaps and join places, visited one by one; long texts are split
// into pages, each its own numbered task.
#include <algorithm>
#include <string>
#include <vector>

#include "exercises/exercises.h"
#include "exercises/refusal.h"
#include "exercises/script_source.h"
#include "exercises/typing_common.h"
#include "keyboard/editors.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/bioskey.h"
#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/random.h"
#include "rules/task_rules.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"

using namespace typing;

namespace {

constexpr int kMaxPageLines = task_rules::kLetterPageLines;
constexpr int kMaxPagePlaces = task_rules::kLetterPagePlaces;
constexpr uint8_t kBlockSize = 255;

struct PageLine {
  LineBlock block;
  int x = 0, y = 0;
};

struct Page {
  std::string raw[kMaxPageLines];
  PageLine lines[kMaxPageLines];
  int n = 0;
  bool last = false;
  std::string answers[kMaxPagePlaces];
  int places = 0;  // every place found, also past the capacity (the page is then refused)
  int letters = 0, joins = 0;
};

// Reads the text lines of one page; returns with `last` set when the `#` line or
// the end of the script was met.
void ReadPage(Page& pg, int statementLines) {
  ScriptSource script;
  task_rules::LetterPage read = task_rules::ReadLetterPage(script, statementLines);
  for (std::string& line : read.raw) pg.raw[pg.n++] = std::move(line);
  pg.last = read.last;
}

void ShuffleLines(Page& pg) {
  const std::vector<int> order = task_rules::ShuffleLetterLines(pg.n, platform::RandomInt);
  std::vector<std::string> before(pg.raw, pg.raw + pg.n);
  for (int i = 0; i < pg.n; ++i)
    pg.raw[i] = std::move(before[static_cast<size_t>(order[static_cast<size_t>(i)])]);
}

void ConvertPlaces(Page& pg) {
  for (int i = 0; i < pg.n; ++i) {
    task_rules::LetterLine line = task_rules::ConvertLetterLine(pg.raw[i]);
    pg.raw[i] = line.text;
    pg.letters += line.letters;
    pg.joins += line.joins;
    for (const std::string& stored : line.answers) {
      if (pg.places < kMaxPagePlaces) pg.answers[pg.places] = stored;
      ++pg.places;
    }
    pg.lines[i].block = NewLineBlock(kBlockSize, pg.raw[i]);
  }
}

// Lays the page out by the exercise's rules; the lines of the left column get
// their indent, and every line its place.
task_rules::LetterBox LayOut(Page& pg, const Statement& st) {
  std::vector<int> lengths;
  for (int i = 0; i < pg.n; ++i) lengths.push_back(static_cast<int>(pg.raw[i].size()));
  const task_rules::LetterBox box =
      task_rules::LayOutLetterPage(lengths, pg.places, st.lines, st.width);
  const std::string indent(static_cast<size_t>(std::min(box.gap, task_rules::kLetterIndentMax)),
                           ' ');
  const int rows = pg.n % 2 + pg.n / 2;
  for (int i = 0; i < pg.n; ++i) {
    if (i < rows) BlockSet(pg.lines[i].block, indent + std::string(BlockText(pg.lines[i].block)));
    pg.lines[i].x = box.x[static_cast<size_t>(i)];
    pg.lines[i].y = box.y[static_cast<size_t>(i)];
  }
  return box;
}

// Skips what is left of the body, up to and including its `#` line.
void SkipRestOfBody() {
  std::string line;
  while (!AtScriptEnd()) {
    ReadScriptLine(line);
    if (!line.empty() && line[0] == '#') return;
  }
}

}  // namespace

void LetterEntry(int16_t& joinsCounter) {
  platform::Window(1, 1, 80, 25);
  Statement st;
  ReadStatement(st);
  const int s = st.lines;

  for (;;) {
    platform::TextAttr(kBoxAttr);
    SavedScreen saved;
    platform::HeapScope scope;
    Page pg;
    ReadPage(pg, s);
    ShuffleLines(pg);
    ConvertPlaces(pg);
    const task_rules::LetterBox lay = LayOut(pg, st);
    const bool last = pg.last;

    if (!lay.fits) {
      scope.End();
      saved.Restore();
      if (!last) SkipRestOfBody();
      ShowDoesNotFitNotice();
      return;
    }
    Score().lettersGiven = static_cast<int16_t>(Score().lettersGiven + pg.letters);
    joinsCounter = static_cast<int16_t>(joinsCounter + pg.joins);

    const int C = lay.C, R = lay.R, Wd = lay.Wd, H = lay.H;
    DrawTaskBox(C, R, Wd, R + H + 3, st, lay.sShift, true);
    for (int i = 0; i < pg.n; ++i)
      CrtWriteAt(R + s + 1 + pg.lines[i].y, C + lay.tShift + pg.lines[i].x,
                 BlockText(pg.lines[i].block), kBoxAttr);

    int place = 0;
    for (int i = 0; i < pg.n; ++i) {
      PageLine& pl = pg.lines[i];
      size_t from = 0;
      for (;;) {
        std::string t(BlockText(pl.block));
        const size_t k = t.find_first_of(std::string{kGapMark1, kJoinMark}, from);
        if (k == std::string::npos || place >= pg.places) break;
        const int row = R + s + 1 + pl.y;
        const int col = C + lay.tShift + pl.x + static_cast<int>(k);
        const bool join = t[k] == kJoinMark;
        std::string answer;
        PlaceCursor(row, col);
        if (!join) {
          CrtWriteAt(row, col, std::string{kGapMark1, kGapMark2}, kAskedAttr);
          platform::TextAttr(kBoxAttr);
          platform::CrtWrite(t.substr(k + 2) + " ");
          PlaceCursor(row, col);
          t.erase(k, 2);
          BlockSet(pl.block, t);
          ShowLetterHelp();
          platform::BiosWaitKeyWaiting();
          answer = EditUpperLetters(3, t.substr(k) + "  ");
        } else {
          t.erase(k, 1);
          BlockSet(pl.block, t);
          ShowLetterEntryJoinHelp();
          answer = ReadSignKey(t.substr(k) + "  ");
        }
        if (Session().abortFlag) return;
        const bool right = answer == pg.answers[place];
        std::string shown = answer;
        if (right) {
          if (join)
            ++Score().joinsRight;
          else
            ++Score().lettersRight;
        } else if (shown.empty()) {
          shown = std::string(1, kEmptyWrong);
        } else if (shown == " ") {
          shown = std::string(1, kBlankWrong);
        }
        CrtWriteAt(row, col, shown, right ? kRightAttr : kWrongAttr);
        platform::TextAttr(kBoxAttr);
        platform::CrtWrite(t.substr(k) + "  ");
        t.insert(k, shown);
        BlockSet(pl.block, t);
        from = k + shown.size();
        ++place;
      }
    }

    EndBoxAndWait(C, Wd, R + H + 3, R + H + 5, C + (Wd - 17) / 2);
    saved.Restore();
    scope.End();
    if (last) return;
    ++Score().taskNumber;
  }
}
