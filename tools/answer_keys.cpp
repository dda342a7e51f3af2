#include "tools/answer_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include "platform/cp866.h"
#include "platform/random.h"
#include "rules/task_rules.h"

namespace lessonc {

namespace {

constexpr size_t kMaxLine = 255;  // the tutor reads script lines cut to this

// The lesson's lines as the tutor's script reader gives them, remembering where
// each came from.
class Lines : public task_rules::LineSource {
 public:
  explicit Lines(const SourceFile& f) : file_(f) {}
  bool AtEnd() const override { return next_ >= file_.lines.size(); }
  void Read(std::string& line) override {
    line = file_.lines[next_].text.substr(0, kMaxLine);
    last_ = file_.lines[next_++].number;
  }
  int LastLine() const { return last_; }
  const std::string& Path() const { return file_.path; }

 private:
  const SourceFile& file_;
  size_t next_ = 0;
  int last_ = 0;
};

// Small letters of CP866 (а-п, р-я, ё) and of Latin.
bool IsSmallLetter(uint8_t c) {
  return (c >= 0xA0 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF) || c == 0xF1 ||
         (c >= 'a' && c <= 'z');
}

char First(const std::string& s) {
  return s.empty() ? '\0' : s[0];
}

// Writes the keys; one definition of each exercise's key protocol.
class Writer {
 public:
  Writer(Lines& in, const KeyTable& table, const AnswerKeyOptions& opt, AnswerKeys& out)
      : in_(in), table_(table), opt_(opt), out_(out) {}

  void Lesson();

 private:
  void Key(const std::string& token) { out_.script += token + "\n"; }
  void Keys(const std::string& token, int times) {
    for (int i = 0; i < times; ++i) Key(token);
  }
  void Task(int line, const std::string& what) {
    out_.script += "# " + in_.Path() + ":" + std::to_string(line) + ": " + what + "\n";
  }
  void Untypable(int line, const std::string& what) {
    out_.untypable.push_back(in_.Path() + ":" + std::to_string(line) + ": " + what);
  }
  static std::string Raw(int scan, uint8_t ascii, bool shift) {
    char t[24];
    std::snprintf(t, sizeof t, "%skey:%02X:%02X", shift ? "Shift+" : "", scan, ascii);
    return t;
  }
  // The key whose `plane` byte is `ch` (and, for the small plane, that has a
  // capital at all); -1 when none.
  int ScanFor(int plane, uint8_t ch) const {
    for (int s = 1; s < 256; ++s)
      if (table_[plane + s] == ch && (plane != kSmallPlane || table_[kCapitalPlane + s] != kNoChar))
        return s;
    return -1;
  }
  bool TypeOn(int plane, uint8_t ch, bool shift, int line, const char* what) {
    const int scan = ch >= 33 && ch != kNoChar ? ScanFor(plane, ch) : -1;
    if (scan < 0) {
      Untypable(line, std::string(what) + " \"" +
                          platform::Cp866ToUtf8(std::string(1, static_cast<char>(ch))) +
                          "\" is on no key of the key table");
      return false;
    }
    Key(Raw(scan, ch, shift));
    return true;
  }
  void SetTaskNumber(int n) {
    taskNumber_ = n;
    prefix_ = std::to_string(n) + ". ";
    indent_.assign(prefix_.size(), ' ');
  }

  void TextPage();
  void Choice(int top, char mode);
  void Branch(int top);
  void Letters();
  void Punctuation(char mode);
  void Syllables();
  void Reading();
  void Grading();
  void JoinKey(const std::string& answer, int line);

  Lines& in_;
  const KeyTable& table_;
  const AnswerKeyOptions& opt_;
  AnswerKeys& out_;
  int taskNumber_ = 0;
  std::string prefix_, indent_;
  char lastKind_ = ' ';
  bool rowOpen_ = true;
};

void Writer::TextPage() {
  task_rules::ReadTextPage(in_);
  Key("Enter");  // the page, or its notice
}

// Q, q (and I inside a reading text through Branch): Down to the first right
// answer as shown, Enter, and Enter under the verdict.
void Writer::Choice(int top, char mode) {
  const int line = in_.LastLine();
  const task_rules::ChoiceTask task = task_rules::ReadChoiceTask(in_, prefix_, indent_);
  const task_rules::ChoiceBox box = task_rules::LayOutChoice(task, top, false, opt_.nameLength);
  Task(line, std::string("@") + mode);
  if (box.refusal != task_rules::Refusal::None) {
    Key("Enter");
    return;
  }
  std::vector<int> order;
  std::vector<int> heights;
  for (const auto& a : task.answers) heights.push_back(a.last - a.first);
  if (mode == 'Q')
    order = task_rules::ShuffleChoiceOrder(heights, platform::RandomInt);
  else
    for (size_t i = 0; i < task.answers.size(); ++i) order.push_back(static_cast<int>(i));
  int at = -1;
  for (size_t p = 0; p < order.size() && at < 0; ++p)
    if (task.answers[static_cast<size_t>(order[p])].right) at = static_cast<int>(p);
  if (at < 0) {
    Untypable(line, "the question has no right answer");
    at = 0;
  }
  Keys("Down", at);
  Key("Enter");
  Key("Enter");
}

// I: the first answer that goes on (not `+`), so the rest of the lesson is walked.
void Writer::Branch(int top) {
  const int line = in_.LastLine();
  const task_rules::ChoiceTask task = task_rules::ReadChoiceTask(in_, "", "");
  const task_rules::ChoiceBox box = task_rules::LayOutChoice(task, top, true, opt_.nameLength);
  Task(line, "@I");
  if (box.refusal != task_rules::Refusal::None) {
    Key("Enter");
    return;
  }
  int at = 0;
  while (at < static_cast<int>(task.answers.size()) && task.answers[static_cast<size_t>(at)].right)
    ++at;
  if (at == static_cast<int>(task.answers.size())) at = 0;  // every answer ends the lesson
  Keys("Down", at);
  Key("Enter");
}

// A join place: Enter joined, Space separate, the minus key a hyphen.
void Writer::JoinKey(const std::string& answer, int line) {
  if (answer == "/")
    Key("Enter");
  else if (answer == " " || answer == "|")
    Key("Space");
  else if (answer == "-" || answer == "~")
    Key("\"-\"");
  else
    Untypable(line, "join place \"" + answer + "\"");
}

// W: page by page, the places of the lines in their shuffled order; capitals
// through the capital plane and Enter; Enter at the end of the page.
void Writer::Letters() {
  const int line = in_.LastLine();
  const task_rules::TypingStatement st = task_rules::ReadTypingStatement(in_, prefix_, indent_);
  for (;;) {
    const task_rules::LetterPage page = task_rules::ReadLetterPage(in_, st.lines);
    const int n = static_cast<int>(page.raw.size());
    const std::vector<int> order = task_rules::ShuffleLetterLines(n, platform::RandomInt);
    std::vector<task_rules::LetterLine> lines;
    std::vector<int> lengths;
    int places = 0;
    for (int i = 0; i < n; ++i) {
      lines.push_back(task_rules::ConvertLetterLine(
          page.raw[static_cast<size_t>(order[static_cast<size_t>(i)])]));
      lengths.push_back(static_cast<int>(lines.back().text.size()));
      places += static_cast<int>(lines.back().answers.size());
    }
    const task_rules::LetterBox box =
        task_rules::LayOutLetterPage(lengths, places, st.lines, st.width);
    Task(line, "@W, task " + std::to_string(taskNumber_));
    if (!box.fits) {
      if (!page.last) {
        std::string rest;
        while (!in_.AtEnd()) {
          in_.Read(rest);
          if (First(rest) == '#') break;
        }
      }
      Key("Enter");
      return;
    }
    for (const task_rules::LetterLine& l : lines)
      for (const std::string& answer : l.answers) {
        if (answer == "/" || answer == " " || answer == "-") {
          JoinKey(answer, line);
          continue;
        }
        for (char c : answer) TypeOn(kCapitalPlane, static_cast<uint8_t>(c), false, line, "letter");
        Key("Enter");
      }
    Key("Enter");
    if (page.last) return;
    SetTaskNumber(taskNumber_ + 1);
  }
}

// D, d: the places in reading order; a letter through the small plane (a
// capital with Shift) and Enter; a sign place's signs through the sign plane,
// Space for "no sign" (the editor ends when the answer is full).
void Writer::Punctuation(char mode) {
  const int line = in_.LastLine();
  const task_rules::TypingStatement st = task_rules::ReadTypingStatement(in_, prefix_, indent_);
  const task_rules::PunctuationText text = task_rules::ReadPunctuationText(in_);
  const task_rules::PunctuationBox box = task_rules::LayOutPunctuation(
      st.lines, st.width, text.width, static_cast<int>(text.lines.size()), text.allPlaces,
      text.tooLongLine != 0);
  Task(line, std::string("@") + mode);
  if (!box.fits) {
    Key("Enter");
    return;
  }
  int places = 0;
  for (size_t i = 0;
       i < text.lines.size() && i < static_cast<size_t>(task_rules::kPunctuationLines); ++i)
    for (const task_rules::PunctuationPlace& p : text.lines[i].places) {
      if (places++ >= task_rules::kPunctuationPlaces) break;
      if (p.kind == task_rules::PlaceKind::Join) {
        JoinKey(p.answer, line);
      } else if (p.kind == task_rules::PlaceKind::Sign) {
        for (char c : p.answer)
          if (c == '_')
            Key("Space");
          else
            TypeOn(kSignPlane, static_cast<uint8_t>(c), false, line, "sign");
      } else {
        for (char c : p.answer) {
          if (IsSmallLetter(static_cast<uint8_t>(c)))  // the small plane, no Shift
            TypeOn(kSmallPlane, static_cast<uint8_t>(c), false, line, "letter");
          else
            TypeOn(kCapitalPlane, static_cast<uint8_t>(c), true, line, "letter");
        }
        Key("Enter");
      }
    }
  Key("Enter");
}

// O: page by page, each line in its shuffled order: Right to the right choice, Enter.
void Writer::Syllables() {
  const int line = in_.LastLine();
  const task_rules::SyllableStatement st = task_rules::ReadSyllableStatement(in_, prefix_, indent_);
  Task(line, "@O");
  if (task_rules::SyllableRefusal(in_) != task_rules::Refusal::None) {
    Key("Enter");
    return;
  }
  const int s = static_cast<int>(st.lines.size());
  for (;;) {
    struct Item {
      task_rules::SyllableLine parts;
      int line = 0;
    };
    const int firstLine = in_.LastLine() + 1;
    const task_rules::SyllablePage page = task_rules::ReadSyllablePage(in_, s);
    std::vector<Item> items;
    for (const std::string& text : page.lines)
      items.push_back(
          {task_rules::SplitSyllableLine(text), firstLine + static_cast<int>(items.size())});
    const bool last = page.last, metEnd = page.metEnd;
    if (items.empty() && !metEnd) return;
    const std::vector<int> order =
        task_rules::ShuffleSyllableLines(static_cast<int>(items.size()), platform::RandomInt);
    for (int pos : order) {
      const Item& it = items[static_cast<size_t>(pos)];
      const int choices = static_cast<int>(it.parts.first.size()), right = it.parts.right;
      if (choices == 0) continue;  // not asked
      if (right < 1 || right > choices) {
        Untypable(it.line, "the right choice " + std::to_string(right) +
                               " is not one of the line's choices");
        Key("Enter");
        continue;
      }
      Keys("Right", right - 1);
      Key("Enter");
    }
    Key("Enter");
    if (last) return;
    SetTaskNumber(taskNumber_ + 1);
  }
}

// R: the text's tasks up to `#R`; S marks the named words with Right and
// Space from the first word, then Enter, and Enter under the verdict.
void Writer::Reading() {
  auto rt = std::make_unique<task_rules::ReadingTextState>();
  std::string text;
  while (!in_.AtEnd()) {
    in_.Read(text);
    if (First(text) == '$') break;
    task_rules::AddReadingLine(*rt, text);
  }
  for (;;) {
    char letter = '#';
    if (!in_.AtEnd()) {
      do in_.Read(text);
      while (First(text) != '@' && text.find("#R") == std::string::npos && !in_.AtEnd());
      if (!in_.AtEnd() && text.find("#R") == std::string::npos && text.size() > 1) letter = text[1];
    }
    SetTaskNumber(taskNumber_ + 1);
    if (letter == '#') return;
    if (letter == 'Q' || letter == 'q') {
      Choice(rt->lineCount, letter);
    } else if (letter == 'I') {
      Branch(rt->lineCount);
    } else if (letter == 'S') {
      const int line = in_.LastLine();
      const task_rules::MarkTask task = task_rules::ReadMarkTask(in_, prefix_, indent_);
      const task_rules::MarkBox box = task_rules::LayOutMarkWords(
          task.allLines, task.width, rt->lineCount + 6, rt->wordCount, opt_.nameLength);
      Task(line, "@S");
      if (box.refusal != task_rules::Refusal::None) {
        Key("Enter");
        continue;
      }
      int cursor = 0;
      for (int i = 0; i < rt->wordCount; ++i) {
        const task_rules::SelectableWord& w = rt->words[i];
        std::string shown;
        if (w.line >= 1 && w.line <= rt->lineCount && w.last >= w.first) {
          const std::string& l = rt->lines[w.line - 1];
          if (static_cast<size_t>(w.first - 1) < l.size())
            shown = l.substr(static_cast<size_t>(w.first - 1),
                             static_cast<size_t>(w.last - w.first + 1));
        }
        bool wanted = false;
        for (const std::string& named : task.named)
          wanted = wanted || (!shown.empty() && named == shown);
        if (!wanted) continue;
        Keys("Right", i - cursor);
        Key("Space");
        cursor = i;
      }
      Key("Enter");
      Key("Enter");
    }
  }
}

// The grading screen of a part, shown when a row is pending and a graded task came.
void Writer::Grading() {
  if (rowOpen_ && std::string_view("DOQRW").find(lastKind_) != std::string_view::npos) {
    out_.script += "# the grading screen\n";
    Key("Enter");
  }
  rowOpen_ = false;
}

void Writer::Lesson() {
  std::string line;
  for (;;) {
    if (in_.AtEnd()) break;
    do in_.Read(line);
    while (First(line) != '@' && !in_.AtEnd());
    if (in_.AtEnd() || line.size() < 2) break;
    const char letter = line[1];
    if (std::string_view("DOQRWq").find(letter) != std::string_view::npos)
      lastKind_ = letter == 'q' ? 'Q' : letter;
    if (std::string_view("DOQTWdq").find(letter) != std::string_view::npos)
      SetTaskNumber(taskNumber_ + 1);
    switch (letter) {
      case 'H':
        SetTaskNumber(0);
        if (!in_.AtEnd()) in_.Read(line);
        rowOpen_ = true;
        break;
      case 'T':
        TextPage();
        break;
      case 'Q':
      case 'q':
        Choice(0, letter);
        break;
      case 'I':
        Grading();
        Branch(0);
        break;
      case 'W':
        Letters();
        break;
      case 'D':
      case 'd':
        Punctuation(letter);
        break;
      case 'O':
        Syllables();
        break;
      case 'R':
        Reading();
        break;
      default:
        break;
    }
  }
  Grading();
}

}  // namespace

bool ReadKeyTable(const std::string& path, KeyTable& table, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (!in.good() && !in.eof()) {
    error = path + ": cannot be read";
    return false;
  }
  if (bytes.size() < table.size()) {
    error = path + ": not a key table (" + std::to_string(bytes.size()) + " bytes, 768 needed)";
    return false;
  }
  std::copy(bytes.begin(), bytes.begin() + static_cast<long>(table.size()), table.begin());
  return true;
}

AnswerKeys RightAnswerKeys(const SourceFile& lesson, const KeyTable& table,
                           const AnswerKeyOptions& options) {
  AnswerKeys out;
  platform::SeedRandom(options.seed);
  Lines in(lesson);
  Writer(in, table, options, out).Lesson();
  return out;
}

}  // namespace lessonc
