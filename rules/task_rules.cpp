#include "rules/task_rules.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace task_rules {

namespace {

char FirstChar(const std::string& line) {
  return line.empty() ? '\0' : line[0];
}

void AppendCapped(std::string& text, const std::string& more) {
  const size_t room = kMaxText - std::min<size_t>(text.size(), kMaxText);
  text.append(more, 0, std::min(more.size(), room));
}

void Cut(std::string& s, size_t n) {
  if (s.size() > n) s.resize(n);
}

}  // namespace

TextPage ReadTextPage(LineSource& in) {
  TextPage page;
  if (in.AtEnd()) return page;
  std::string line;
  do {
    in.Read(line);
    if (FirstChar(line) == '#') break;
    // Lines past what the screen holds are passed over; wide lines are cut.
    if (static_cast<int>(page.lines.size()) >= kPageLines) continue;
    Cut(line, kPageWidth);
    page.width = std::max(page.width, static_cast<int>(line.size()));
    page.lines.push_back(line);
  } while (!in.AtEnd());
  return page;
}

TextPageBox LayOutTextPage(const TextPage& page) {
  TextPageBox box;
  const int n = static_cast<int>(page.lines.size());
  // An empty page has nothing to show.
  if (n == 0) {
    box.refusal = Refusal::Empty;
    return box;
  }
  // A page narrower than its prompt is laid out as wide as the prompt, so the
  // prompt stays inside the box.
  box.w = std::max(page.width, kPromptWidth);
  box.C = (80 - box.w) / 2 - 1;
  box.R = (24 - n) / 2 - 1;
  return box;
}

ChoiceTask ReadChoiceTask(LineSource& in, const std::string& prefix, const std::string& indent) {
  ChoiceTask t;
  std::string line;
  if (!in.AtEnd()) {
    do {
      in.Read(line);
      if (FirstChar(line) == '$') break;
      std::string shown = " " + (t.questionLines == 0 ? prefix : indent) + line;
      Cut(shown, kShownQuestionLine);
      t.questionWidth = std::max(t.questionWidth, static_cast<int>(shown.size()));
      if (t.questionLines > 0) AppendCapped(t.question, "\r\n");
      AppendCapped(t.question, shown);
      ++t.questionLines;
    } while (!in.AtEnd());
    ++t.questionWidth;
  }
  if (in.AtEnd()) return t;

  ChoiceAnswer current;
  bool open = false;
  auto close = [&](int lastLine) {
    if (!open) return;
    open = false;
    if (static_cast<int>(t.answers.size()) >= kMaxAnswers) {
      t.overflow = true;
      return;
    }
    current.last = lastLine;
    t.answers.push_back(current);
  };
  do {
    in.Read(line);
    Cut(line, kRawAnswerLine);
    t.answerWidth = std::max(t.answerWidth, static_cast<int>(line.size()));
    if (FirstChar(line) == '#') break;
    ++t.answerLines;
    if (FirstChar(line) == ' ' && open) {
      current.text += "\r\n   ";
      current.text.append(line, 1);
      Cut(current.text, kMaxText);
      continue;
    }
    // Any other line opens the next answer; a continuation with no answer before
    // it is taken as a wrong answer of its own.
    close(t.answerLines - 1);
    open = true;
    current = ChoiceAnswer{};
    current.right = FirstChar(line) == '+';
    current.first = t.answerLines;
    current.text = "   " + line.substr(line.empty() ? 0 : 1);
    Cut(current.text, kMaxText);
  } while (!in.AtEnd());
  // A list cut short by the end of the script keeps its last answer: only a `#`
  // line ends a list without being one.
  close(t.answerLines);
  t.answerWidth += 3;
  return t;
}

ChoiceBox LayOutChoice(const ChoiceTask& task, int top, bool branch, int nameLength) {
  ChoiceBox box;
  box.T = task.questionLines + task.answerLines;
  box.W = std::min(std::max({task.answerWidth, task.questionWidth, nameLength + kVerdictExtra}),
                   kChoiceBoxWidth);
  box.C = (80 - box.W) / 2 - 1;
  box.R = top == 0 ? (24 - box.T) / 2 - 2 : top + 2 + (20 - top - box.T) / 2;
  const int lowestRow = branch ? box.R + box.T + 2 : box.R + box.T + 5;
  if (task.answers.empty())
    box.refusal = Refusal::Empty;
  else if (task.overflow || box.R - 1 < 0 || lowestRow > 24)
    box.refusal = Refusal::DoesNotFit;
  return box;
}

void SanitizeBodyLine(std::string& line) {
  for (char& ch : line)
    if (ch == 7 || ch == 8 || ch == 10 || ch == 13 || ch == kGapMark1 || ch == kJoinMark ||
        ch == kSignMark)
      ch = ' ';
}

bool TakePlace(std::string& line, size_t from, size_t& at, std::string& answer) {
  const size_t a = line.find('<', from);
  if (a == std::string::npos) return false;
  const size_t b = line.find('>', a + 1);
  if (b == std::string::npos) return false;
  answer = line.substr(a + 1, std::min<size_t>(b - a - 1, 3));
  line.erase(a, b - a + 1);
  at = a;
  return true;
}

bool IsJoinAnswer(const std::string& answer) {
  return answer == "/" || answer == "|" || answer == "~";
}

LetterLine ConvertLetterLine(std::string t) {
  LetterLine out;
  SanitizeBodyLine(t);
  size_t from = 0, at = 0;
  std::string answer;
  while (TakePlace(t, from, at, answer)) {
    if (IsJoinAnswer(answer)) {
      t.insert(at, 1, kJoinMark);
      from = at + 1;
      ++out.joins;
      out.answers.push_back(answer == "/" ? "/" : (answer == "|" ? " " : "-"));
    } else {
      t.insert(at, {kGapMark1, kGapMark2});
      from = at + 2;
      ++out.letters;
      out.answers.push_back(answer);
    }
  }
  out.text = std::move(t);
  return out;
}

bool IsSignChar(char c) {
  return c != 0 && std::string_view("!\"(),-.:;?_").find(c) != std::string_view::npos;
}

PunctuationLine ConvertPunctuationLine(std::string line) {
  PunctuationLine out;
  if (line.size() > 1 && (line[0] == '=' || line[0] == '*')) {
    out.layout = line[0];
    line.erase(0, 1);
  }
  SanitizeBodyLine(line);
  int extra = 0;
  size_t from = 0, at = 0;
  std::string answer;
  while (TakePlace(line, from, at, answer)) {
    PlaceKind kind;
    if (!answer.empty() && IsSignChar(answer[0])) {
      line.insert(at, {kSignMark, ' '});
      from = at + 2;
      extra += static_cast<int>(answer.size()) - 1;
      kind = PlaceKind::Sign;
    } else if (IsJoinAnswer(answer)) {
      line.insert(at, 1, kJoinMark);
      from = at + 1;
      kind = PlaceKind::Join;
    } else {
      line.insert(at, {kGapMark1, kGapMark2});
      from = at + 2;
      kind = PlaceKind::Letter;
    }
    out.places.push_back({answer, kind});
  }
  out.need = static_cast<int>(line.size()) + extra;
  out.text = std::move(line);
  return out;
}

TypingStatement ReadTypingStatement(LineSource& in, const std::string& prefix,
                                    const std::string& indent) {
  TypingStatement st;
  if (in.AtEnd()) return st;
  std::string line;
  for (;;) {
    in.Read(line);
    if (FirstChar(line) == '$') break;
    for (char& ch : line)
      if (ch == 7 || ch == 8 || ch == 10 || ch == 13) ch = ' ';
    std::string shown = (st.lines == 0 ? prefix : indent) + line;
    Cut(shown, kMaxText);
    st.width = std::max(st.width, static_cast<int>(shown.size()));
    if (st.lines > 0) st.text += "\n\r";
    st.text += shown;
    Cut(st.text, kMaxText);
    if (st.lines < INT16_MAX) ++st.lines;
    if (in.AtEnd()) break;
  }
  return st;
}

LetterPage ReadLetterPage(LineSource& in, int statementLines) {
  LetterPage pg;
  const int capacity = TwoColumnPageCapacity(statementLines);
  std::string line;
  for (;;) {
    // A script that ends without its `#` line ends the page, and the exercise.
    if (in.AtEnd()) {
      pg.last = true;
      return pg;
    }
    in.Read(line);
    if (FirstChar(line) == '#') {
      pg.last = true;
      return pg;
    }
    Cut(line, kLetterLineLength);
    pg.raw.push_back(line);
    if (in.AtEnd()) {
      pg.last = true;
      return pg;
    }
    if (static_cast<int>(pg.raw.size()) >= capacity) return pg;
  }
}

SyllableStatement ReadSyllableStatement(LineSource& in, const std::string& prefix,
                                        const std::string& indent) {
  SyllableStatement st;
  if (in.AtEnd()) return st;
  std::string line;
  int read = 0;
  do {
    in.Read(line);
    if (FirstChar(line) == '$') break;
    std::string shown = " " + (read == 0 ? prefix : indent) + line;
    ++read;
    // Statement lines beyond the fifth are passed over.
    if (static_cast<int>(st.lines.size()) >= kSyllableStatementLines) continue;
    Cut(shown, kSyllableBoxWidth);
    st.width = std::max(st.width, static_cast<int>(shown.size()));
    st.lines.push_back(shown);
  } while (!in.AtEnd());
  return st;
}

SyllableBox LayOutSyllablePage(const std::vector<int>& lengths, int statementLines,
                               int statementWidth) {
  SyllableBox box;
  const int n = static_cast<int>(lengths.size()), s = statementLines, sw = statementWidth;
  const int rows = n % 2 + n / 2;
  box.x.assign(static_cast<size_t>(n), 0);
  box.y.assign(static_cast<size_t>(n), 0);
  int leftWidth = 0;
  for (int i = 0; i < rows; ++i) {
    box.y[static_cast<size_t>(i)] = i + 1;
    leftWidth = std::max(leftWidth, lengths[static_cast<size_t>(i)]);
  }
  int tw = leftWidth;  // a page without a right column is as wide as its left one
  for (int i = rows; i < n; ++i) {
    box.x[static_cast<size_t>(i)] = leftWidth + 8;
    box.y[static_cast<size_t>(i)] = i + 1 - rows;
    tw = std::max(tw, lengths[static_cast<size_t>(i)] + leftWidth + 8);
  }
  // Lines wider than the screen allows are cut at the box's inner edge.
  box.cut = tw > kSyllableBoxWidth;
  tw = std::min(tw, kSyllableBoxWidth);
  box.Wd = std::max(sw, tw);
  box.H = rows + s;
  box.C = (80 - box.Wd) / 2 - 1;
  box.R = (24 - box.H) / 2 - 2;
  box.sShift = sw < tw ? (tw - sw) / 2 : 0;
  box.tShift = sw > tw ? (sw - tw) / 2 : 0;
  box.offScreen = box.R - 1 < 0 || box.R + box.H + 5 > 24;
  return box;
}

namespace {

// Removes the first `open` and then the first `close` of `text`; gives their
// 1-based range (an `open` without its `close` runs to the end of the line).
bool TakeBracketed(std::string& text, char open, char close, int16_t& first, int16_t& last) {
  const size_t o = text.find(open);
  if (o == std::string::npos) return false;
  text.erase(o, 1);
  first = static_cast<int16_t>(o + 1);
  const size_t c = text.find(close);
  if (c == std::string::npos) {
    last = static_cast<int16_t>(text.size());
  } else {
    last = static_cast<int16_t>(c);
    text.erase(c, 1);
  }
  return true;
}

std::string Without(std::string text, char a, char b) {
  std::erase_if(text, [&](char ch) { return ch == a || ch == b; });
  return text;
}

}  // namespace

void AddReadingLine(ReadingTextState& rt, const std::string& line) {
  // Lines beyond what the screen holds are passed over with their words.
  if (rt.lineCount >= kReadingLines) return;
  const auto lineNo = static_cast<int16_t>(rt.lineCount + 1);

  std::string shown = Without(line, '[', ']');
  int16_t pFirst = 0, pLast = -1;
  const bool passage = TakeBracketed(shown, '<', '>', pFirst, pLast);
  Cut(shown, kReadingWidth);
  const auto cut = static_cast<int16_t>(shown.size());

  std::string copy = Without(line, '<', '>');
  int16_t first, last;
  while (TakeBracketed(copy, '[', ']', first, last)) {
    // Words past the thousandth, and words cut off with their line, are shown
    // as plain text and cannot be marked.
    if (rt.wordCount >= kReadingWords || first > cut) continue;
    SelectableWord& w = rt.words[rt.wordCount++];
    w = SelectableWord{};
    w.line = lineNo;
    w.first = first;
    w.last = std::min(last, cut);
  }
  if (passage) {
    rt.passageLine = lineNo;
    rt.passageFirst = std::min(pFirst, static_cast<int16_t>(cut + 1));
    rt.passageLast = std::min(pLast, cut);
  }
  rt.lines[rt.lineCount++] = shown;
  rt.width = std::max(rt.width, cut);
}

MarkTask ReadMarkTask(LineSource& in, const std::string& prefix, const std::string& indent) {
  MarkTask t;
  std::string line;
  if (!in.AtEnd()) {
    do {
      in.Read(line);
      if (FirstChar(line) == '$') break;
      std::string shown = (t.allLines == 0 ? prefix : indent) + line;
      Cut(shown, kReadingWidth);
      if (t.allLines < kMarkTaskLines) t.lines.push_back(shown);
      ++t.allLines;
      t.width = std::max(t.width, static_cast<int>(shown.size()));
    } while (!in.AtEnd());
  }
  if (!in.AtEnd()) {
    do {
      in.Read(line);
      if (FirstChar(line) == '#') break;
      t.named.push_back(line);
    } while (!in.AtEnd());
  }
  return t;
}

PunctuationText ReadPunctuationText(LineSource& in) {
  PunctuationText tx;
  if (in.AtEnd()) return tx;
  std::string line;
  for (;;) {
    in.Read(line);
    if (FirstChar(line) == '#') return tx;
    tx.lines.push_back(ConvertPunctuationLine(line));
    const PunctuationLine& pl = tx.lines.back();
    tx.allPlaces += static_cast<int>(pl.places.size());
    tx.width = std::max(tx.width, pl.need);
    if (pl.need > kPunctuationLineChars && tx.tooLongLine == 0)
      tx.tooLongLine = static_cast<int>(tx.lines.size());
    if (in.AtEnd()) return tx;
  }
}

int TwoColumnPageCapacity(int statementLines) {
  // A page reads lines until it holds more than 2 * (12 - s), or 25.
  return std::min(kLetterPageLines, std::max(1, 2 * (12 - statementLines) + 1));
}

LetterBox LayOutLetterPage(const std::vector<int>& lengths, int places, int statementLines,
                           int statementWidth) {
  LetterBox box;
  const int n = static_cast<int>(lengths.size()), sw = statementWidth, s = statementLines;
  int L = 0;
  for (int len : lengths) L = std::max(L, len);
  const int rows = n % 2 + n / 2;
  const int G = std::max(3, (sw - 2 * L) / 3);
  const int indent = std::min(G, kLetterIndentMax);
  box.gap = G;
  box.x.assign(static_cast<size_t>(n), 0);
  box.y.assign(static_cast<size_t>(n), 0);
  int leftWidth = 0;
  for (int i = 0; i < rows; ++i) {
    box.y[static_cast<size_t>(i)] = i + 1;
    leftWidth = std::max(leftWidth, indent + lengths[static_cast<size_t>(i)]);
  }
  int tw = 0;
  for (int i = rows; i < n; ++i) {
    box.x[static_cast<size_t>(i)] = leftWidth + G + 1;
    box.y[static_cast<size_t>(i)] = i + 1 - rows;
    tw = std::max(tw, lengths[static_cast<size_t>(i)] + leftWidth + G);
  }
  if (n > rows) {
    tw += G + 1;
  } else {
    // No right column: the line gets as many free columns after it as before it.
    tw = std::max(G + 1, leftWidth + G);
  }
  box.Wd = std::max(sw, tw);
  box.H = rows + s - 1;
  box.C = (80 - box.Wd) / 2 - 1;
  box.R = (24 - box.H) / 2 - 2;
  box.sShift = sw < tw ? (tw - sw) / 2 : 0;
  box.tShift = tw < sw ? (sw - tw) / 2 : 0;
  // The exercise box from row R-1 and the end box below it down to row R+H+6.
  box.fits = box.C - 3 >= 0 && box.C + box.Wd + 2 <= 79 && box.R - 1 >= 0 &&
             box.R + box.H + 6 <= 24 && places <= kLetterPagePlaces;
  return box;
}

PunctuationBox LayOutPunctuation(int statementLines, int statementWidth, int textWidth,
                                 int allLines, int allPlaces, bool tooLong) {
  PunctuationBox box;
  const int s = statementLines, sw = statementWidth, tw = textWidth;
  box.Wd = std::max(sw, tw);
  box.H = s + allLines;
  box.C = (80 - box.Wd) / 2 - 1;
  box.R = std::max(3, (24 - box.H) / 2 - 3);
  box.sShift = sw < tw ? (tw - sw) / 2 : 0;
  // The exercise box from row R-1 and the end box below it down to row R+H+5.
  box.fits = box.C - 3 >= 0 && box.C + box.Wd + 2 <= 79 && box.R + box.H + 5 <= 24 && !tooLong &&
             allLines <= kPunctuationLines && allPlaces <= kPunctuationPlaces;
  return box;
}

MarkBox LayOutMarkWords(int taskLines, int taskWidth, int top, int words, int nameLength) {
  MarkBox box;
  const int n = taskLines;
  int X2 = (80 - taskWidth) / 2;
  const int D = (17 - top - n) / 2;
  box.tw = std::min(std::max(taskWidth, nameLength + kVerdictExtra), kReadingWidth);
  // A long pupil name widens the box to the right; it is moved left as far as it
  // must to stay on the screen.
  box.X2 = std::min(X2, 76 - box.tw);
  box.B = top + D;
  if (words == 0)
    box.refusal = Refusal::Empty;
  else if (n > kMarkTaskLines || box.B < 0 || box.B + n + 4 > 24)
    box.refusal = Refusal::DoesNotFit;
  return box;
}

}  // namespace task_rules

namespace task_rules {

namespace {
// A signed decimal number in the 16-bit range, with an optional sign.
bool ParseNumber(std::string_view s, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > 32768) return false;
  }
  if (negative) v = -v;
  if (v < -32768 || v > 32767) return false;
  value = static_cast<int>(v);
  return true;
}
}  // namespace

SyllableLine SplitSyllableLine(const std::string& line) {
  SyllableLine out;
  const size_t blank = line.find(' ');
  const std::string number = blank == std::string::npos ? std::string() : line.substr(0, blank);
  std::string text = blank == std::string::npos ? line : line.substr(blank + 1);
  out.numberValid = ParseNumber(number, out.right);
  if (!out.numberValid) out.right = 0;
  for (size_t open = text.find('['); open != std::string::npos; open = text.find('[')) {
    text.erase(open, 1);
    const size_t close = text.find(']');
    int last = static_cast<int>(text.size());
    if (close != std::string::npos) {
      last = static_cast<int>(close);  // 1-based position of `]` minus 1
      text.erase(close, 1);
    }
    if (static_cast<int>(out.first.size()) < kSyllableChoices) {
      out.first.push_back(static_cast<int>(open + 1));
      out.last.push_back(last);
    }
  }
  out.text = std::move(text);
  return out;
}

SyllablePage ReadSyllablePage(LineSource& in, int statementLines) {
  SyllablePage page;
  if (in.AtEnd()) {
    page.last = true;
    return page;
  }
  std::string line;
  do {
    in.Read(line);
    if (FirstChar(line) == '#') {
      page.last = page.metEnd = true;
      return page;
    }
    page.lines.push_back(line);
  } while (static_cast<int>(page.lines.size()) < TwoColumnPageCapacity(statementLines) &&
           !in.AtEnd());
  // A list that the script ends without its `#` line ends with this page.
  if (in.AtEnd()) page.last = true;
  return page;
}

}  // namespace task_rules
