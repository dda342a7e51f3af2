// The rules of every exercise that decide whether a task can be shown, and
// where its boxes go: the limits of each kind of task and the layout
// arithmetic, with nothing that draws or reads keys. The exercises lay their
// tasks out with these, and `lessonc check` asks the same functions whether a
// lesson body will be shown or refused, so each limit is stated once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace task_rules {

// What the exercise does with a body: shows it, or puts up its refusal notice
// ("Это задание не помещается на экране" / "Это задание пустое").
enum class Refusal { None, DoesNotFit, Empty };

// The screen and the widest pupil name (the name takes 19 characters and the
// praise and scold texts 25 more: boxes that show them are never narrower).
constexpr int kScreenCols = 80, kScreenRows = 25;
constexpr int kMaxNameLength = 19, kVerdictExtra = 25;
constexpr int kMaxText = 255;  // every text the exercises keep

// A line source: the lesson script in the tutor, the source lines in the check.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual bool AtEnd() const = 0;
  virtual void Read(std::string& line) = 0;
};

// ---- T: a page of text
constexpr int kPageLines = 20;  // the box then runs from row 0 to row 24
constexpr int kPageWidth = 72;  // the frame then runs from column 0 to column 77
constexpr int kPromptWidth = 17;
struct TextPage {
  std::vector<std::string> lines;  // cut to kPageWidth; lines past kPageLines passed over
  int width = 0;                   // the widest kept line
};
TextPage ReadTextPage(LineSource& in);
struct TextPageBox {
  Refusal refusal = Refusal::None;
  int C = 0, R = 0, w = 0;
};
TextPageBox LayOutTextPage(const TextPage& page);

// ---- Q, q, I: a question with answers
constexpr int kMaxAnswers = 25;
constexpr int kChoiceBoxWidth = 74;  // the frame then runs from column 0 to column 78
constexpr int kShownQuestionLine = kChoiceBoxWidth - 1;
constexpr int kRawAnswerLine = kChoiceBoxWidth - 3;
struct ChoiceAnswer {
  std::string text;  // "   " + the answer, continuations joined by CR LF and 3 blanks
  bool right = false;
  int first = 0, last = 0;  // 1-based lines of the answer area
};
struct ChoiceTask {
  std::string question;  // shown lines joined by CR LF, at most 255 characters
  int questionLines = 0, questionWidth = 0;
  std::vector<ChoiceAnswer> answers;  // at most kMaxAnswers
  int answerLines = 0, answerWidth = 0;
  bool overflow = false;  // more answers than the list holds
};
// `prefix` heads the first question line and `indent` the others (task number).
ChoiceTask ReadChoiceTask(LineSource& in, const std::string& prefix, const std::string& indent);
struct ChoiceBox {
  Refusal refusal = Refusal::None;
  int T = 0, W = 0, C = 0, R = 0;
};
// `top` is the line count of a reading text above (0: none); `branch` for I.
ChoiceBox LayOutChoice(const ChoiceTask& task, int top, bool branch, int nameLength);

// ---- The places of W, D and d, written <answer> in a line
// Glyphs kept inside the converted line texts.
constexpr char kGapMark1 = 0x0E, kGapMark2 = 0x0F;   // a letter gap, two cells
constexpr char kJoinMark = 0x17;                     // a join place
constexpr char kSignMark = static_cast<char>(0xFE);  // a sign place (drawn blank)
// Body text cannot be allowed to steer the text window or to look like a mark:
// CR, LF, BS and BEL, and the mark glyphs themselves, become blanks.
void SanitizeBodyLine(std::string& line);
// The next place of `line` at or after 0-based `from`: a `<` with a `>` after it.
// Removes `<answer>`, sets `at` to where it stood and `answer` to its first 3
// characters. A `<` with no `>` after it is ordinary text and ends the search.
bool TakePlace(std::string& line, size_t from, size_t& at, std::string& answer);
bool IsJoinAnswer(const std::string& answer);  // "/", "|" or "~"

// The statement of W, D and d: the lines up to the `$` line (or the end of the
// script), `prefix` before the first and `indent` before the others.
struct TypingStatement {
  std::string text;  // shown lines joined by LF CR, at most 255 characters
  int lines = 0;     // every statement line, shown or not
  int width = 0;     // the longest shown line
};
TypingStatement ReadTypingStatement(LineSource& in, const std::string& prefix,
                                    const std::string& indent);

// ---- W: letters and join places in two columns, in pages
// One page's raw lines (cut to kLetterLineLength); `last` when the `#` line or
// the end of the script was met.
struct LetterPage {
  std::vector<std::string> raw;
  bool last = false;
};
LetterPage ReadLetterPage(LineSource& in, int statementLines);
struct LetterLine {
  std::string text;                  // with a mark for every place
  std::vector<std::string> answers;  // as compared: letters, or "/", " ", "-"
  int letters = 0, joins = 0;
};
LetterLine ConvertLetterLine(std::string line);
constexpr int kLetterPageLines = 25;
constexpr int kLetterPagePlaces = 150;
constexpr int kLetterLineLength = 80;
constexpr int kLetterIndentMax = 40;
// Lines a page of W or O holds under a statement of `statementLines` lines.
int TwoColumnPageCapacity(int statementLines);
struct LetterBox {
  bool fits = false;
  int C = 0, R = 0, Wd = 0, H = 0, tShift = 0, sShift = 0;
  int gap = 0;            // G: the blanks before, between and after the columns
  std::vector<int> x, y;  // each line's place within the text area
};
// `lengths` are the page's converted lines in their shown order.
LetterBox LayOutLetterPage(const std::vector<int>& lengths, int places, int statementLines,
                           int statementWidth);

// ---- D, d: punctuation, line for line
constexpr int kPunctuationLines = 25;
constexpr int kPunctuationPlaces = 300;
constexpr int kPunctuationLineChars = 99;
enum class PlaceKind { Letter, Sign, Join };
struct PunctuationPlace {
  std::string answer;  // as written, at most 3 characters
  PlaceKind kind = PlaceKind::Letter;
};
struct PunctuationLine {
  std::string text;   // without its layout mark, with a mark for every place
  char layout = ' ';  // '=' centred, '*' as typed, ' ' justified
  std::vector<PunctuationPlace> places;
  int need = 0;  // the line's length with the room its answers take
};
bool IsSignChar(char c);
PunctuationLine ConvertPunctuationLine(std::string line);
// The text up to the `#` line (or the end of the script): every line converted,
// also past what the exercise holds, and what decides whether it fits.
struct PunctuationText {
  std::vector<PunctuationLine> lines;
  int allPlaces = 0;
  int width = 0;        // the widest line with the room for its answers
  int tooLongLine = 0;  // 1-based: the first line that does not fit kPunctuationLineChars; 0: none
};
PunctuationText ReadPunctuationText(LineSource& in);
struct PunctuationBox {
  bool fits = false;
  int C = 0, R = 0, Wd = 0, H = 0, sShift = 0;
};
// `textWidth` the widest line with the room for its answers, `tooLong` when a
// line does not fit kPunctuationLineChars.
PunctuationBox LayOutPunctuation(int statementLines, int statementWidth, int textWidth,
                                 int allLines, int allPlaces, bool tooLong);

// ---- O: the statement lines kept
constexpr int kSyllableStatementLines = 5;
constexpr int kSyllablePageLines = 25;
constexpr int kSyllableChoices = 40;
constexpr int kSyllableBoxWidth = 74;  // the frame then runs from column 0 to column 78
struct SyllableStatement {
  std::vector<std::string> lines;  // " " + prefix/indent + line, cut; past the fifth passed over
  int width = 0;
};
SyllableStatement ReadSyllableStatement(LineSource& in, const std::string& prefix,
                                        const std::string& indent);
struct SyllableBox {
  int C = 0, R = 0, Wd = 0, H = 0, sShift = 0, tShift = 0;
  std::vector<int> x, y;   // each line's place within the text area
  bool cut = false;        // lines wider than the box holds are cut at its inner edge
  bool offScreen = false;  // the box and its end box are drawn as far as the screen goes
};
// `lengths` are the page's shown lines (brackets out) in their shown order.
SyllableBox LayOutSyllablePage(const std::vector<int>& lengths, int statementLines,
                               int statementWidth);
// One line of the list as the exercise takes it apart: the number of the right
// choice before the first blank (without a blank the whole line is text and the
// number is missing), the text without its brackets, and the 1-based first and
// last positions of each choice in it (a `[` without its `]` runs to the end of
// the line; choices past kSyllableChoices are shown but cannot be taken).
struct SyllableLine {
  int right = 0;             // 0 when the number is missing or no 16-bit decimal number
  bool numberValid = false;  // the exercise beeps for a line whose number is not
  std::string text;
  std::vector<int> first, last;
};
SyllableLine SplitSyllableLine(const std::string& line);
// One page's lines, up to the `#` line (`metEnd`), the page's capacity under a
// statement of `statementLines` lines, or the end of the script; `last` when the
// list ends with this page.
struct SyllablePage {
  std::vector<std::string> lines;
  bool last = false, metEnd = false;
};
SyllablePage ReadSyllablePage(LineSource& in, int statementLines);
// With the script at its end after the statement there is no line left for a
// page (not even the `#` line): the body is refused as empty.
inline Refusal SyllableRefusal(const LineSource& afterStatement) {
  return afterStatement.AtEnd() ? Refusal::Empty : Refusal::None;
}

// ---- R, S: the reading text and its word-marking tasks
constexpr int kReadingLines = 21;  // the text's box then reaches row 24
constexpr int kReadingWidth = 72;
constexpr int kReadingWords = 1000;
constexpr int kMarkTaskLines = 25;
struct SelectableWord {
  int16_t line = 0;              // 1-based line of the reading text
  int16_t first = 0, last = -1;  // 1-based positions in the shown line; empty when last < first
  uint8_t marked = 0, wanted = 0;
};
struct ReadingTextState {
  std::string lines[kReadingLines];
  int16_t lineCount = 0;
  int16_t width = 0;
  int16_t left = 0;  // X: character j of line i is the cell (i + 2, X + j)
  int16_t passageLine = 0, passageFirst = 0, passageLast = -1;
  SelectableWord words[kReadingWords];
  int16_t wordCount = 0;
};
// One line of the text: brackets taken out, the passage and the words found.
void AddReadingLine(ReadingTextState& rt, const std::string& line);
// A word-marking task (S): its statement lines and the words it names.
struct MarkTask {
  std::vector<std::string>
      lines;  // prefix/indent + line, cut to kReadingWidth; at most kMarkTaskLines
  int allLines = 0;
  int width = 0;
  std::vector<std::string> named;  // the lines after `$`: the words to mark
};
MarkTask ReadMarkTask(LineSource& in, const std::string& prefix, const std::string& indent);
struct MarkBox {
  Refusal refusal = Refusal::None;
  int X2 = 0, B = 0, tw = 0;
};
// `taskLines`/`taskWidth` of the task's statement, `top` the text's line count
// + 6, `words` the text's selectable words.
MarkBox LayOutMarkWords(int taskLines, int taskWidth, int top, int words, int nameLength);

// ---- The shuffles of Q, W and O
// Each returns order[position] = the index of the item shown there, drawn with
// `draw` (uniform in 0 .. n-1; the tutor's generator), so that the exercises
// and whatever must know the shown order (the answer keys) draw alike.
using Draw = int (*)(int);
// Q: only answers of the same height trade places; `heights` by position.
std::vector<int> ShuffleChoiceOrder(const std::vector<int>& heights, Draw draw);
std::vector<int> ShuffleLetterLines(int n, Draw draw);    // W, one page
std::vector<int> ShuffleSyllableLines(int n, Draw draw);  // O, one page

}  // namespace task_rules
