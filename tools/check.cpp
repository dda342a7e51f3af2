#include "tools/check.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "lessondata/script_reader.h"
#include "platform/cp866.h"
#include "rules/task_rules.h"
#include "tools/check_text.h"
#include "tools/content_warnings.h"
#include "tools/course_build.h"
#include "tools/sections.h"

namespace lessonc {

namespace {

// The pupil's name takes up to 19 characters and the praise and scold texts 25
// more; boxes that show them are never narrower than this.
constexpr int kWidestNameBox = task_rules::kMaxNameLength + task_rules::kVerdictExtra;

bool Blank(const std::string& s) {
  return s.find_first_not_of(' ') == std::string::npos;
}

// The 32 capitals А–Я (CP866 80h–9Fh): what the letter keys can type. Ё is not
// among them.
bool CapitalLetter(unsigned char c) {
  return c >= 0x80 && c <= 0x9F;
}
bool SmallLetter(unsigned char c) {
  return (c >= 0xA0 && c <= 0xAF) || (c >= 0xE0 && c <= 0xEF);
}

// The lines of the source from a given one on, read as the tutor reads its
// script: the exercises' own rules parse a body from it.
class SpanSource : public task_rules::LineSource {
 public:
  SpanSource(const std::vector<SourceLine>& lines, size_t pos) : lines_(lines), pos_(pos) {}
  bool AtEnd() const override { return pos_ >= lines_.size(); }
  void Read(std::string& line) override { line = lines_[pos_++].text; }
  size_t Pos() const { return pos_; }
  // The source line number of the line read last (0 before any).
  int LastLine() const { return pos_ > 0 && pos_ <= lines_.size() ? lines_[pos_ - 1].number : 0; }

 private:
  const std::vector<SourceLine>& lines_;
  size_t pos_;
};

class LessonChecker {
 public:
  LessonChecker(const SourceFile& f, CheckReport& r, LessonContent& c) : f_(f), r_(r), content_(c) {
    content_.path = f.path;
  }

  void Run() {
    bool anyDirective = false, title = false;
    while (!AtEnd()) {
      const SourceLine* l = nullptr;
      while (!AtEnd()) {
        l = Next();
        if (StartsWith(l->text, '@')) break;
        if (anyDirective && !Blank(l->text)) Stray(*l);
        l = nullptr;
      }
      if (!l) break;
      anyDirective = true;
      if (AtEnd()) {
        Err(l->number, "a directive on the last line of a lesson is ignored",
            "директива в последней строке урока не выполняется");
        break;
      }
      if (l->text == "@") {
        Err(l->number, "\"@\" without a letter stops the tutor with \"Bad data (@-error)\"",
            "«@» без буквы останавливает программу с сообщением «Bad data (@-error)»");
        break;
      }
      const char letter = l->text[1];
      if (letter == '#') break;
      if (letter == 'H') title = true;
      Dispatch(letter, *l);
    }
    if (!anyDirective)
      Err(0, "the lesson has no directive line (\"@\" and a letter): nothing would be shown",
          "в уроке нет ни одной директивы («@» и буква): ученик ничего не увидит");
    else if (!title)
      Err(0, "the lesson has no @H title: it would leave no row in the results log",
          "у урока нет заголовка @H: он не попадёт в журнал результатов");
  }

 private:
  const SourceFile& f_;
  CheckReport& r_;
  LessonContent& content_;
  size_t pos_ = 0;
  int taskNumber_ = 0;
  bool inBlock_ = false;  // inside an R block, where a "#R" line ends the block

  void Err(int line, std::string en, std::string ru) {
    r_.Add(f_.path, line, std::move(en), std::move(ru));
  }
  bool AtEnd() const { return pos_ >= f_.lines.size(); }
  const SourceLine* Next() { return &f_.lines[pos_++]; }
  int PrefixLen() const { return static_cast<int>(Prefix().size()); }
  // The task number in front of a statement, as the tutor writes it.
  std::string Prefix() const { return N(taskNumber_) + ". "; }
  std::string Indent() const { return std::string(Prefix().size(), ' '); }

  // A task the exercise refuses: the tutor shows its notice instead, and
  // `byShuffle` when that happens only for some orders of the shuffled lines.
  void Refused(int line, task_rules::Refusal why, const std::string& en, const std::string& ru,
               bool byShuffle = false) {
    const bool empty = why == task_rules::Refusal::Empty;
    const std::string notice =
        empty ? "\"Это задание пустое\"" : "\"Это задание не помещается на экране\"";
    const std::string noticeRu =
        empty ? "«Это задание пустое»" : "«Это задание не помещается на экране»";
    Problem p{f_.path,
              line,
              0,
              en +
                  (byShuffle ? "; for some shuffles of its lines the tutor shows "
                             : "; the tutor shows ") +
                  notice + " instead of the task",
              ru +
                  (byShuffle ? "; при некоторых перемешиваниях строк программа показывает "
                             : "; программа показывает ") +
                  noticeRu + " вместо задания",
              Severity::Error,
              byShuffle ? Unshowable::ByShuffle : Unshowable::Always};
    r_.problems.push_back(std::move(p));
  }

  // What the task asks, for the content warnings.
  void Record(const SourceLine& d, const std::vector<const SourceLine*>& statement,
              const std::vector<const SourceLine*>& body) {
    LessonContent::Task t;
    t.letter = d.text.size() > 1 ? d.text[1] : 0;
    t.line = d.number;
    for (const SourceLine* l : statement) t.statement.push_back(*l);
    for (const SourceLine* l : body) t.body.push_back(*l);
    content_.tasks.push_back(std::move(t));
  }

  void Stray(const SourceLine& l) {
    Err(l.number, "this line belongs to no task and is never shown (a missing directive line?)",
        "эта строка не относится ни к одному заданию и не показывается (пропущена директива?)");
  }

  void Dispatch(char letter, const SourceLine& d) {
    switch (letter) {
      case 'H':
        Title(d);
        return;
      case 'T':
        ++taskNumber_;
        TextPage(d);
        return;
      case 'Q':
        ++taskNumber_;
        Choice(d, 0, 0);
        return;
      case 'q':
        ++taskNumber_;
        Choice(d, 1, 0);
        return;
      case 'I':
        Choice(d, 2, 0);
        return;
      case 'W':
        ++taskNumber_;
        LetterEntry(d);
        return;
      case 'D':
      case 'd':
        ++taskNumber_;
        Punctuation(d);
        return;
      case 'O':
        ++taskNumber_;
        SyllableChoice(d);
        return;
      case 'R':
        ReadingBlock(d);
        return;
      default:
        Err(d.number, "@" + std::string(1, letter) + " is no directive of the tutor; it is skipped",
            "@" + U(std::string(1, letter)) + " — такой директивы нет, она пропускается");
    }
  }

  // Reads body lines up to and including the first that begins with `stop`;
  // `end` is that line, or null when the lesson ran out first. Directive lines
  // read on the way mean the body swallowed the next task.
  std::vector<const SourceLine*> Body(char stop, const SourceLine& d, const SourceLine*& end) {
    std::vector<const SourceLine*> lines;
    end = nullptr;
    const SourceLine* swallowed = nullptr;
    const SourceLine* blockEnd = nullptr;
    while (!AtEnd()) {
      const SourceLine* l = Next();
      if (StartsWith(l->text, stop)) {
        end = l;
        break;
      }
      if (!swallowed && StartsWith(l->text, '@')) swallowed = l;
      if (inBlock_ && !blockEnd && l->text.find("#R") != std::string::npos) blockEnd = l;
      lines.push_back(l);
    }
    const std::string s(1, stop);
    if (inBlock_ && end && end->text.find("#R") != std::string::npos) blockEnd = end;
    if (swallowed) {
      Err(d.number,
          "no \"" + s + "\" line before the directive on line " + N(swallowed->number) +
              ", which is read as part of this task",
          "нет строки «" + s + "» перед директивой в строке " + N(swallowed->number) +
              ": она читается как часть этого задания");
    } else if (blockEnd) {
      Err(d.number,
          "the task has no \"" + s + "\" line of its own; the \"#R\" line " + N(blockEnd->number) +
              " is read as part of it and the reading block runs on",
          "у задания нет своей строки «" + s + "»; строка «#R» (" + N(blockEnd->number) +
              ") читается как его часть, и блок текста не заканчивается");
    } else if (!end) {
      Err(d.number, "no \"" + s + "\" line: the body runs to the end of the lesson",
          "нет строки «" + s + "»: задание тянется до конца урока");
    }
    return lines;
  }

  void TooWide(const SourceLine& d, int width, int limit) {
    Err(d.number,
        "the box is too wide for the screen (widest line " + N(width) + " characters, at most " +
            N(limit) + " fit)",
        "рамка не помещается по ширине экрана (самая длинная строка " + N(width) +
            " симв., помещается не более " + N(limit) + ")");
  }
  void TooHigh(const SourceLine& d, int lines, bool refused) {
    const std::string en =
        "the box is too high for the screen (" + N(lines) + " lines); split the task";
    const std::string ru =
        "рамка не помещается по высоте экрана (" + N(lines) + " строк); разделите задание";
    if (refused)
      Refused(d.number, task_rules::Refusal::DoesNotFit, en, ru);
    else
      Err(d.number, en, ru);
  }

  void Title(const SourceLine& d) {
    taskNumber_ = 0;
    if (AtEnd()) {
      Err(d.number, "@H needs the lesson title on the next line",
          "после @H должна идти строка с названием урока");
      return;
    }
    const SourceLine* t = Next();
    if (StartsWith(t->text, '@')) {
      Err(t->number, "the line after @H is the lesson title, not a directive",
          "строка после @H — название урока, а не директива");
      return;
    }
    const int len = static_cast<int>(t->text.size());
    if (len == 0) Err(t->number, "the lesson title is empty", "название урока пустое");
    if (len > 64)
      Err(t->number,
          "the title has " + N(len) +
              " characters; beyond 64 it covers the word \"класс\" in the top row",
          "в названии " + N(len) +
              " симв.; длиннее 64 оно закрывает слово «класс» в верхней строке");
    // The results row holds the class digit, a bar and 43 characters of the
    // title; a longer title wraps at a blank within the first 46 positions.
    if (len + 2 > 45 && t->text.substr(0, 44).find(' ') == std::string::npos)
      Err(t->number,
          "a title longer than 43 characters needs a blank among its first 44 to wrap in the "
          "results log",
          "название длиннее 43 символов должно иметь пробел среди первых 44, чтобы перенестись в "
          "журнале");
  }

  void TextPage(const SourceLine& d) {
    SpanSource body(f_.lines, pos_);
    const task_rules::TextPage page = task_rules::ReadTextPage(body);
    const SourceLine* end;
    const auto lines = Body('#', d, end);
    for (const SourceLine* l : lines) content_.rulePages.push_back(*l);
    const int n = static_cast<int>(lines.size());
    int w = 0;
    for (const SourceLine* l : lines) w = std::max(w, static_cast<int>(l->text.size()));
    if (task_rules::LayOutTextPage(page).refusal != task_rules::Refusal::None) {
      Refused(d.number, task_rules::Refusal::Empty, "the text page is empty",
              "страница текста пустая");
      return;
    }
    if (w > task_rules::kPageWidth) TooWide(d, w, task_rules::kPageWidth);
    if (n > task_rules::kPageLines)
      Err(d.number,
          "the page has " + N(n) + " lines; the tutor shows " + N(task_rules::kPageLines) +
              " and passes over the rest",
          "на странице " + N(n) + " строк; программа показывает " + N(task_rules::kPageLines) +
              ", остальные пропускает");
    if (w < 15)
      Err(d.number,
          "the page is narrower than its prompt \" Нажмите <Enter> \"; make a line at least 15 "
          "characters long",
          "страница уже надписи « Нажмите <Enter> »; сделайте хотя бы одну строку не короче 15 "
          "символов");
  }

  // Q (mode 0), q (1), I (2); `top` is the line count of a reading text above.
  void Choice(const SourceLine& d, int mode, int top) {
    // The tutor's reading of the task decides whether it is shown.
    SpanSource body(f_.lines, pos_);
    const task_rules::ChoiceTask task =
        task_rules::ReadChoiceTask(body, mode == 2 ? "" : Prefix(), mode == 2 ? "" : Indent());
    const task_rules::ChoiceBox box =
        task_rules::LayOutChoice(task, top, mode == 2, task_rules::kMaxNameLength);

    const int prefix = mode == 2 ? 0 : PrefixLen();
    const SourceLine* end;
    const auto question = Body('$', d, end);
    int qw = 0, joined = 0;
    for (size_t k = 0; k < question.size(); ++k) {
      const int shown = 1 + prefix + static_cast<int>(question[k]->text.size());
      qw = std::max(qw, shown);
      joined += shown + (k ? 2 : 0);
    }
    if (joined > task_rules::kMaxText)
      Err(d.number,
          "the question has " + N(joined) + " characters with its number; the tutor keeps 255",
          "в вопросе " + N(joined) + " симв. вместе с номером; программа хранит 255");
    qw += 1;
    std::vector<const SourceLine*> answers;
    if (end) answers = Body('#', d, end);
    Record(d, question, answers);
    int aw = end ? static_cast<int>(end->text.size()) : 0;
    int count = 0, right = 0, textLen = 0, opened = 0;
    const SourceLine* first = nullptr;
    const SourceLine* overflowAt = nullptr;  // the answer the tutor's list has no room for
    auto closeAnswer = [&]() {
      if (first && textLen > task_rules::kMaxText)
        Err(first->number, "the answer has " + N(textLen) + " characters; the tutor keeps 255",
            "в ответе " + N(textLen) + " симв.; программа хранит 255");
    };
    for (const SourceLine* l : answers) {
      // Every line opens an answer in the tutor but a continuation after one.
      if ((l->text.empty() || l->text[0] != ' ' || opened == 0) &&
          ++opened == task_rules::kMaxAnswers + 1)
        overflowAt = l;
      aw = std::max(aw, static_cast<int>(l->text.size()));
      if (l->text.empty()) {
        Err(l->number,
            "empty line among the answers: an answer starts with \"+\" or \"-\", a continuation "
            "with a blank",
            "пустая строка среди ответов: ответ начинается с «+» или «-», продолжение — с пробела");
        continue;
      }
      if (l->text[0] == ' ') {
        if (!first)
          Err(l->number, "a continuation line (starting with a blank) before the first answer",
              "строка продолжения (с пробелом в начале) стоит перед первым ответом");
        textLen += 2 + 3 + static_cast<int>(l->text.size()) - 1;
        continue;
      }
      closeAnswer();
      first = l;
      textLen = 3 + static_cast<int>(l->text.size()) - 1;
      ++count;
      if (l->text[0] == '+') ++right;
    }
    if (task.overflow)
      Refused(overflowAt ? overflowAt->number : d.number, task_rules::Refusal::DoesNotFit,
              "more than 25 answers", "больше 25 ответов");
    closeAnswer();
    if (box.refusal == task_rules::Refusal::Empty) {
      Refused(d.number, box.refusal, "no answer to choose from", "нет ни одного ответа");
      return;
    }
    if (right == 0)
      Err(d.number, "no answer is marked right with \"+\"",
          "ни один ответ не отмечен как верный знаком «+»");
    aw += 3;
    const int w = std::max({aw, qw, kWidestNameBox});
    if (w > task_rules::kChoiceBoxWidth)
      TooWide(d, std::max(aw - 3, qw - 1), task_rules::kChoiceBoxWidth - 3);
    if (box.refusal == task_rules::Refusal::DoesNotFit && !task.overflow) TooHigh(d, box.T, true);
  }

  void Statement(const SourceLine& d, int lead, int& s, int& sw,
                 std::vector<const SourceLine*>& lines, const SourceLine*& end) {
    lines = Body('$', d, end);
    s = static_cast<int>(lines.size());
    sw = 0;
    int joined = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      const int shown = lead + PrefixLen() + static_cast<int>(lines[k]->text.size());
      sw = std::max(sw, shown);
      joined += shown + (k ? 2 : 0);
    }
    if (joined > task_rules::kMaxText)
      Err(d.number,
          "the statement has " + N(joined) + " characters; the tutor keeps " +
              N(task_rules::kMaxText),
          "в задании " + N(joined) + " симв.; программа хранит " + N(task_rules::kMaxText));
  }

  // Takes the <…> places out of a line. Returns false when they do not pair.
  bool Places(const SourceLine& l, std::string t, std::vector<std::string>& answers,
              std::string& rest) {
    answers.clear();
    rest.clear();
    // 01h stands for a place in `rest`: the text's own 01h bytes count as characters.
    std::replace(t.begin(), t.end(), '\x01', ' ');
    for (;;) {
      const size_t a = t.find('<');
      const size_t b = t.find('>');
      if (a == std::string::npos) {
        if (b != std::string::npos) break;
        rest += t;
        return true;
      }
      if (b == std::string::npos || b < a) break;
      const std::string ans = t.substr(a + 1, b - a - 1);
      if (ans.find('<') != std::string::npos) break;
      answers.push_back(ans);
      rest += t.substr(0, a);
      rest += '\x01';  // where the place stands
      t.erase(0, b + 1);
    }
    Err(l.number, "\"<\" and \">\" do not pair: every place is written <answer>",
        "«<» и «>» не образуют пар: каждое место пишется как <ответ>");
    return false;
  }

  // Page checks shared by W and O: pages of `cap` lines, the `#` line read on a
  // page of its own (statement and end box, nothing to answer) when the lines
  // fill whole pages.
  bool PagesOk(const SourceLine& d, const std::vector<const SourceLine*>& lines, int cap) {
    const int n = static_cast<int>(lines.size());
    if (n == 0) {
      Err(d.number, "no text lines", "нет ни одной строки текста");
      return false;
    }
    if (n % cap == 0) {
      Err(d.number,
          N(n) + " lines fill whole pages of " + N(cap) +
              ", so the \"#\" line opens one more, empty page; add or remove a line",
          N(n) + " строк заполняют целые страницы по " + N(cap) +
              ", и строка «#» открывает ещё одну пустую страницу; добавьте или уберите строку");
      return false;
    }
    return true;
  }

  // The tutor's walk through the pages of a W task decides which page it
  // refuses. It shuffles each page's lines before laying them out: a page that
  // fits with its longest lines in one column but not with the two longest side
  // by side is refused for some shuffles only.
  void LetterPages(const SourceLine& d, size_t start) {
    SpanSource body(f_.lines, start);
    const task_rules::TypingStatement st =
        task_rules::ReadTypingStatement(body, Prefix(), Indent());
    for (;;) {
      const int firstLine = body.AtEnd() ? d.number : f_.lines[body.Pos()].number;
      const task_rules::LetterPage page = task_rules::ReadLetterPage(body, st.lines);
      std::vector<int> lengths;
      int places = 0;
      for (const std::string& raw : page.raw) {
        const task_rules::LetterLine l = task_rules::ConvertLetterLine(raw);
        lengths.push_back(static_cast<int>(l.text.size()));
        places += static_cast<int>(l.answers.size());
      }
      std::sort(lengths.rbegin(), lengths.rend());
      const int n = static_cast<int>(lengths.size()), rows = n % 2 + n / 2;
      const task_rules::LetterBox best =
          task_rules::LayOutLetterPage(lengths, places, st.lines, st.width);
      std::vector<int> worst = lengths;
      if (n > rows) std::swap(worst[1], worst[static_cast<size_t>(rows)]);
      const task_rules::LetterBox widest =
          task_rules::LayOutLetterPage(worst, places, st.lines, st.width);
      const bool high = best.R - 1 < 0 || best.R + best.H + 6 > 24;
      if (!best.fits) {
        if (places > task_rules::kLetterPagePlaces)
          Refused(firstLine, task_rules::Refusal::DoesNotFit,
                  "the page starting here holds " + N(places) + " places; at most 150",
                  "на странице, которая начинается здесь, " + N(places) + " мест; не более 150");
        else if (high)
          Refused(firstLine, task_rules::Refusal::DoesNotFit,
                  "the page starting here is too high for the screen (" + N(best.H) +
                      " lines); split the task",
                  "страница, которая начинается здесь, не помещается по высоте экрана (" +
                      N(best.H) + " строк); разделите задание");
        else
          Refused(firstLine, task_rules::Refusal::DoesNotFit,
                  "the page starting here is too wide for the screen even with its longest lines "
                  "in one column (" +
                      N(best.Wd) + " columns)",
                  "страница, которая начинается здесь, не помещается по ширине, даже когда самые "
                  "длинные строки в "
                  "одной колонке (" +
                      N(best.Wd) + " столбцов)");
        return;
      }
      if (!widest.fits)
        Refused(firstLine, task_rules::Refusal::DoesNotFit,
                "two columns of the page starting here are too wide for the screen when the two "
                "longest lines (" +
                    N(lengths[0]) + " and " + N(lengths[1]) +
                    " cells with their marks) share a row",
                "две колонки страницы, которая начинается здесь, не помещаются по ширине, когда "
                "две самые длинные "
                "строки (" +
                    N(lengths[0]) + " и " + N(lengths[1]) + " клеток с метками) стоят рядом",
                true);
      if (page.last) return;
    }
  }

  void LetterEntry(const SourceLine& d) {
    LetterPages(d, pos_);
    int s, sw;
    std::vector<const SourceLine*> st;
    const SourceLine* end;
    Statement(d, 0, s, sw, st, end);
    if (!end) return;
    const auto lines = Body('#', d, end);
    Record(d, st, lines);
    std::vector<int> conv, places;
    int total = 0;
    for (const SourceLine* l : lines) {
      std::string t = l->text;
      if (t.size() > task_rules::kLetterLineLength) {
        Err(l->number,
            "the line has " + N(t.size()) + " characters; the exercise keeps " +
                N(task_rules::kLetterLineLength),
            "в строке " + N(t.size()) + " симв.; упражнение хранит " +
                N(task_rules::kLetterLineLength));
        t.resize(task_rules::kLetterLineLength);
      }
      std::vector<std::string> answers;
      std::string rest;
      int len = static_cast<int>(t.size());
      if (Places(*l, t, answers, rest)) {
        len = 0;
        size_t k = 0;
        for (char c : rest) {
          if (c != '\x01') {
            ++len;
            continue;
          }
          const std::string& a = answers[k++];
          if (task_rules::IsJoinAnswer(a)) {
            len += 1;
            continue;
          }
          len += 2;
          if (a.size() > 3)
            Err(l->number,
                "the answer <" + U(a) + "> is longer than 3 letters; only 3 can be typed",
                "ответ <" + U(a) + "> длиннее 3 букв; набрать можно только 3");
          for (char c2 : a)
            if (!CapitalLetter(static_cast<unsigned char>(c2))) {
              Err(l->number,
                  "the answer <" + U(a) +
                      "> must be capital letters А to Я (Ё cannot be typed), "
                      "or /, | or ~ for joined, separate or hyphenated spelling",
                  "ответ <" + U(a) +
                      "> должен состоять из заглавных букв А–Я (Ё набрать нельзя) "
                      "или быть /, | или ~ (слитно, раздельно, через дефис)");
              break;
            }
        }
      }
      conv.push_back(len);
      places.push_back(static_cast<int>(answers.size()));
      total += static_cast<int>(answers.size());
    }
    if (!end) return;
    if (!lines.empty() && total == 0)
      Err(d.number, "no <…> place to answer", "нет ни одного места <…> для ответа");
    PagesOk(d, lines, task_rules::TwoColumnPageCapacity(s));
  }

  // The tutor's reading of a D or d task decides whether it is shown.
  void PunctuationFit(const SourceLine& d, size_t start) {
    SpanSource body(f_.lines, start);
    const task_rules::TypingStatement st =
        task_rules::ReadTypingStatement(body, Prefix(), Indent());
    const size_t textStart = body.Pos();
    const task_rules::PunctuationText tx = task_rules::ReadPunctuationText(body);
    const int lines = static_cast<int>(tx.lines.size());
    const task_rules::PunctuationBox box = task_rules::LayOutPunctuation(
        st.lines, st.width, tx.width, lines, tx.allPlaces, tx.tooLongLine != 0);
    if (box.fits) return;
    auto lineAt = [&](int k) { return f_.lines[textStart + static_cast<size_t>(k) - 1].number; };
    if (lines > task_rules::kPunctuationLines)
      Refused(lineAt(task_rules::kPunctuationLines + 1), task_rules::Refusal::DoesNotFit,
              "more than 25 text lines", "больше 25 строк текста");
    else if (tx.tooLongLine)
      Refused(lineAt(tx.tooLongLine), task_rules::Refusal::DoesNotFit,
              "with its places and answers the line takes " +
                  N(tx.lines[static_cast<size_t>(tx.tooLongLine - 1)].need) +
                  " characters; the exercise keeps 99",
              "с местами и ответами строка занимает " +
                  N(tx.lines[static_cast<size_t>(tx.tooLongLine - 1)].need) +
                  " симв.; упражнение хранит 99");
    else if (tx.allPlaces > task_rules::kPunctuationPlaces)
      Refused(d.number, task_rules::Refusal::DoesNotFit, N(tx.allPlaces) + " places; at most 300",
              N(tx.allPlaces) + " мест; не более 300");
    else if (box.C - 3 < 0 || box.C + box.Wd + 2 > 79)
      Refused(d.number, task_rules::Refusal::DoesNotFit,
              "the box is too wide for the screen (widest line " + N(box.Wd) +
                  " characters with its answers, at most 72 fit)",
              "рамка не помещается по ширине экрана (самая длинная строка " + N(box.Wd) +
                  " симв. с ответами, помещается не более 72)");
    else
      TooHigh(d, box.H, true);
  }

  void Punctuation(const SourceLine& d) {
    PunctuationFit(d, pos_);
    int s, sw;
    std::vector<const SourceLine*> st;
    const SourceLine* end;
    Statement(d, 0, s, sw, st, end);
    if (!end) return;
    const auto lines = Body('#', d, end);
    Record(d, st, lines);
    int total = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const SourceLine* l = lines[i];
      std::string t = l->text;
      if (t.size() > 1 && (t[0] == '=' || t[0] == '*')) t.erase(0, 1);
      std::vector<std::string> answers;
      std::string rest;
      if (!Places(*l, t, answers, rest)) continue;
      size_t k = 0;
      for (char c : rest) {
        if (c != '\x01') continue;
        const std::string& a = answers[k++];
        ++total;
        if (a.size() > 3)
          Err(l->number, "the answer <" + U(a) + "> is longer than 3 characters; only 3 count",
              "ответ <" + U(a) + "> длиннее 3 знаков; учитываются только 3");
        const std::string kept = a.substr(0, 3);
        if (!kept.empty() && task_rules::IsSignChar(kept[0])) {
          for (char c2 : kept)
            if (!task_rules::IsSignChar(c2)) {
              Err(l->number,
                  "the sign answer <" + U(a) +
                      "> may hold only . , : ; \" - ! ? ( ) and _ for a blank",
                  "ответ-знак <" + U(a) +
                      "> может содержать только . , : ; \" - ! ? ( ) и _ вместо пробела");
              break;
            }
        } else if (!task_rules::IsJoinAnswer(kept)) {
          if (a.size() > 2)
            Err(l->number,
                "the letter answer <" + U(a) +
                    "> has more than 2 letters; only 2 can be typed here",
                "буквенный ответ <" + U(a) + "> длиннее 2 букв; здесь можно набрать только 2");
          for (char c2 : kept)
            if (!CapitalLetter(static_cast<unsigned char>(c2)) &&
                !SmallLetter(static_cast<unsigned char>(c2))) {
              Err(l->number,
                  "the answer <" + U(a) +
                      "> is neither signs, nor /, | or ~, nor letters that can be typed (А–Я, а–я, "
                      "no Ё)",
                  "ответ <" + U(a) +
                      "> — не знаки, не /, | или ~ и не буквы, которые можно набрать (А–Я, а–я, "
                      "без Ё)");
              break;
            }
        }
      }
    }
    if (!end) return;
    if (lines.empty()) {
      Err(d.number, "no text lines", "нет ни одной строки текста");
      return;
    }
    if (total == 0) Err(d.number, "no <…> place to answer", "нет ни одного места <…> для ответа");
  }

  void SyllableChoice(const SourceLine& d) {
    SpanSource body(f_.lines, pos_);
    const task_rules::SyllableStatement kept =
        task_rules::ReadSyllableStatement(body, Prefix(), Indent());
    if (task_rules::SyllableRefusal(body) != task_rules::Refusal::None)
      Refused(d.number, task_rules::Refusal::Empty,
              "nothing follows the statement: no line to choose in",
              "после задания ничего нет: нет ни одной строки для выбора");
    int s, sw;
    std::vector<const SourceLine*> st;
    const SourceLine* end;
    Statement(d, 1, s, sw, st, end);
    if (s > task_rules::kSyllableStatementLines)
      Err(st[task_rules::kSyllableStatementLines]->number, "more than 5 statement lines",
          "больше 5 строк в задании");
    // Statement lines past the fifth are passed over, and so are they in the layout.
    s = static_cast<int>(kept.lines.size());
    sw = kept.width;
    if (!end) return;
    const auto lines = Body('#', d, end);
    Record(d, st, lines);
    std::vector<int> lens;
    for (const SourceLine* l : lines) {
      const std::string& t = l->text;
      const size_t blank = t.find(' ');
      const std::string num = t.substr(0, blank);
      const std::string rest = blank == std::string::npos ? std::string() : t.substr(blank + 1);
      bool numOk = !num.empty();
      size_t i = (numOk && (num[0] == '-' || num[0] == '+')) ? 1 : 0;
      if (i == num.size()) numOk = false;
      for (; i < num.size(); ++i)
        if (num[i] < '0' || num[i] > '9') numOk = false;
      long right = numOk ? std::strtol(num.c_str(), nullptr, 10) : 0;
      if (!numOk) {
        Err(l->number, "a line starts with the number of its right choice and a blank",
            "строка начинается с номера верного варианта и пробела");
      }
      int choices = 0, shown = 0;
      bool open = false, broken = false;
      for (char c : rest) {
        if (c == '[') {
          if (open) broken = true;
          open = true;
          ++choices;
        } else if (c == ']') {
          if (!open) broken = true;
          open = false;
        } else {
          ++shown;
        }
      }
      if (open) broken = true;
      lens.push_back(shown);
      if (broken) {
        Err(l->number,
            "\"[\" and \"]\" do not pair (every choice is written [text], choices do not nest)",
            "«[» и «]» не образуют пар (каждый вариант пишется [текст], варианты не вкладываются)");
        continue;
      }
      if (choices == 0) {
        Err(l->number, "the line has no [choice]", "в строке нет ни одного варианта в [скобках]");
        continue;
      }
      if (choices > task_rules::kSyllableChoices)
        Err(l->number, "more than " + N(task_rules::kSyllableChoices) + " choices",
            "больше " + N(task_rules::kSyllableChoices) + " вариантов");
      if (numOk && (right < 1 || right > choices))
        Err(l->number,
            "the right number " + N(right) + " is not one of the choices 1 to " + N(choices),
            "номер верного варианта " + N(right) + " не входит в 1–" + N(choices));
    }
    if (!end) return;
    const int cap = task_rules::TwoColumnPageCapacity(s);
    if (!PagesOk(d, lines, cap)) return;
    for (size_t p = 0; p < lines.size(); p += static_cast<size_t>(cap)) {
      const size_t e = std::min(lines.size(), p + static_cast<size_t>(cap));
      std::vector<int> page(lens.begin() + static_cast<long>(p),
                            lens.begin() + static_cast<long>(e));
      // Shuffling decides which lines share a row: the widest case has the two
      // longest side by side.
      std::sort(page.rbegin(), page.rend());
      const int n = static_cast<int>(page.size()), rows = n % 2 + n / 2;
      if (n > rows) std::swap(page[1], page[static_cast<size_t>(rows)]);
      const task_rules::SyllableBox box = task_rules::LayOutSyllablePage(page, s, sw);
      // The exercise refuses none of these: it cuts the lines, or draws as far as the screen goes.
      if (box.cut)
        Err(lines[p]->number,
            "two columns of the page starting here are too wide for the screen: the two longest "
            "lines have " +
                N(page[0]) + " and " + N(n > rows ? page[static_cast<size_t>(rows)] : 0) +
                " characters, together at most " + N(task_rules::kSyllableBoxWidth - 8) + " fit",
            "две колонки страницы, которая начинается здесь, не помещаются по ширине: две самые "
            "длинные строки — " +
                N(page[0]) + " и " + N(n > rows ? page[static_cast<size_t>(rows)] : 0) +
                " симв., вместе помещается не более " + N(task_rules::kSyllableBoxWidth - 8));
      if (box.offScreen) TooHigh(d, box.H, false);
    }
  }

  void ReadingBlock(const SourceLine& d) {
    const SourceLine* end;
    const auto text = Body('$', d, end);
    // The text as the tutor keeps it: its shown lines and its words to mark.
    auto reading = std::make_unique<task_rules::ReadingTextState>();
    for (const SourceLine* l : text) task_rules::AddReadingLine(*reading, l->text);
    const int count = static_cast<int>(text.size());
    int width = 0, words = 0;
    const SourceLine* passage = nullptr;
    std::set<std::string> wordTexts;
    for (const SourceLine* l : text) {
      std::string shown, word;
      bool inWord = false, broken = false;
      int lt = 0, gt = 0;
      for (char c : l->text) {
        if (c == '<') {
          if (gt < lt) broken = true;
          ++lt;
          continue;
        }
        if (c == '>') {
          if (lt <= gt) broken = true;
          ++gt;
          continue;
        }
        if (c == '[') {
          if (inWord) broken = true;
          inWord = true;
          word.clear();
          ++words;
          continue;
        }
        if (c == ']') {
          if (!inWord)
            broken = true;
          else
            wordTexts.insert(word);
          inWord = false;
          continue;
        }
        if (inWord) word += c;
        shown += c;
      }
      if (inWord || broken || lt != gt) {
        Err(l->number,
            "brackets do not pair: [word] for a word to mark, <passage> for the marked passage",
            "скобки не образуют пар: [слово] — слово для отметки, <отрывок> — выделенный отрывок");
      } else if (lt > 1) {
        Err(l->number, "only one <marked passage> per line is shown",
            "в строке показывается только один <выделенный отрывок>");
      } else if (lt == 1) {
        if (passage)
          Err(l->number, "a second <marked passage>: a text shows only one (the last)",
              "второй <выделенный отрывок>: в тексте выделяется только один (последний)");
        passage = l;
      }
      width = std::max(width, static_cast<int>(shown.size()));
    }
    if (words > task_rules::kReadingWords)
      Err(d.number, "more than " + N(task_rules::kReadingWords) + " [words]",
          "больше " + N(task_rules::kReadingWords) + " [слов]");
    if (width > task_rules::kReadingWidth) TooWide(d, width, task_rules::kReadingWidth);
    if (count > task_rules::kReadingLines)
      Err(d.number,
          "the text has " + N(count) + " lines; the tutor shows " + N(task_rules::kReadingLines) +
              " and passes over the rest",
          "в тексте " + N(count) + " строк; программа показывает " + N(task_rules::kReadingLines) +
              ", остальные пропускает");
    if (!end) return;
    inBlock_ = true;
    bool closed = false;
    int tasks = 0;
    while (!AtEnd()) {
      const SourceLine* l = nullptr;
      while (!AtEnd()) {
        l = Next();
        if (StartsWith(l->text, '@') || l->text.find("#R") != std::string::npos) break;
        if (!Blank(l->text)) Stray(*l);
        l = nullptr;
      }
      if (!l) break;
      if (l->text.find("#R") != std::string::npos) {
        closed = true;
        break;
      }
      if (AtEnd()) break;
      if (l->text == "@") {
        Err(l->number, "\"@\" without a letter stops the tutor with \"Bad data (@-error)\"",
            "«@» без буквы останавливает программу с сообщением «Bad data (@-error)»");
        break;
      }
      ++taskNumber_;
      ++tasks;
      const char letter = l->text[1];
      if (letter == 'Q' || letter == 'q' || letter == 'I') {
        Choice(*l, letter == 'Q' ? 0 : letter == 'q' ? 1 : 2, reading->lineCount);
      } else if (letter == 'S') {
        MarkWords(*l, *reading, wordTexts);
      } else {
        Err(l->number,
            "inside a reading block only @Q, @q, @I and @S are tasks; this one is skipped (end the "
            "block with #R first)",
            "внутри блока текста заданиями бывают только @Q, @q, @I и @S; эта директива "
            "пропускается (сначала закройте блок строкой #R)");
      }
    }
    inBlock_ = false;
    ++taskNumber_;
    if (!closed)
      Err(d.number, "no \"#R\" line ends this reading block",
          "нет строки «#R», которая закрывает этот блок текста");
    if (tasks == 0)
      Err(d.number, "the reading block has no task", "в блоке текста нет ни одного задания");
  }

  void MarkWords(const SourceLine& d, const task_rules::ReadingTextState& reading,
                 const std::set<std::string>& words) {
    SpanSource body(f_.lines, pos_);
    const task_rules::MarkTask task = task_rules::ReadMarkTask(body, Prefix(), Indent());
    const task_rules::MarkBox box =
        task_rules::LayOutMarkWords(task.allLines, task.width, reading.lineCount + 6,
                                    reading.wordCount, task_rules::kMaxNameLength);
    const SourceLine* end;
    const auto lines = Body('$', d, end);
    const int n = static_cast<int>(lines.size());
    if (box.refusal == task_rules::Refusal::Empty)
      Refused(d.number, box.refusal, "the reading text has no [word] to mark",
              "в тексте нет ни одного [слова] для отметки");
    else if (n > task_rules::kMarkTaskLines)
      Refused(lines[task_rules::kMarkTaskLines]->number, box.refusal, "more than 25 task lines",
              "больше 25 строк в задании");
    else if (box.refusal != task_rules::Refusal::None)
      TooHigh(d, reading.lineCount + n, true);
    if (!end) return;
    const auto answers = Body('#', d, end);
    for (const SourceLine* l : answers)
      if (!words.count(l->text))
        Err(l->number, "no [word] of the text reads \"" + U(l->text) + "\" exactly",
            "в тексте нет [слова], которое точно совпадает с «" + U(l->text) + "»");
    if (end && answers.empty())
      Err(d.number, "no word to mark is named after the \"$\" line",
          "после строки «$» не названо ни одного слова для отметки");
    int widest = 0;
    for (const SourceLine* l : lines)
      widest = std::max(widest, PrefixLen() + static_cast<int>(l->text.size()));
    if (widest > task_rules::kReadingWidth) TooWide(d, widest, task_rules::kReadingWidth);
  }
};

}  // namespace

void CheckLesson(const SourceFile& lesson, CheckReport& report, LessonContent* content) {
  SourceFile cut = lesson;
  for (SourceLine& l : cut.lines)
    if (l.text.size() > 255) {
      report.Add(lesson.path, l.number,
                 "the line has " + N(l.text.size()) + " characters; the tutor reads 255",
                 "в строке " + N(l.text.size()) + " симв.; программа читает 255");
      l.text.resize(255);
    }
  LessonContent own;
  LessonContent& c = content ? *content : own;
  LessonChecker(cut, report, c).Run();
  WarnAboutLesson(c, report);
}

void CheckClass(const std::string& menuPath, const std::vector<std::string>& lessonPaths,
                CheckReport& report, std::vector<LessonContent>* contents) {
  std::vector<LessonContent> own;
  std::vector<LessonContent>& all = contents ? *contents : own;
  std::vector<std::string> names;
  std::vector<uint32_t> offsets;
  uint32_t at = 0;
  bool offsetsKnown = true;
  for (const std::string& path : lessonPaths) {
    SourceFile src;
    const bool read = ReadSourceChecked(path, src, report);
    const std::string name = LessonName(path);
    if (std::find(names.begin(), names.end(), name) != names.end())
      report.Add(path, 0, "a second lesson named \"" + name + "\"",
                 "второй урок с именем «" + name + "»");
    if (!read) {
      offsetsKnown = false;
      continue;
    }
    // A file with characters it cannot hold builds no lesson file to take offsets from.
    if (!src.badCharacters.empty()) offsetsKnown = false;
    all.emplace_back();
    CheckLesson(src, report, &all.back());
    const std::string script = ScriptBytes(src);
    if (script.size() > static_cast<size_t>(kMaxScriptLength))
      report.Add(path, 0,
                 "the lesson is " + N(script.size()) + " bytes long; the tutor reads at most " +
                     N(kMaxScriptLength),
                 "урок занимает " + N(script.size()) + " байт; программа читает не больше " +
                     N(kMaxScriptLength));
    names.push_back(name);
    offsets.push_back(at);
    at += static_cast<uint32_t>(MakeSection(script).size());
  }
  if (!contents) WarnAboutRepeats(own, report);
  if (menuPath.empty()) return;
  SourceFile menu;
  if (!ReadSourceChecked(menuPath, menu, report)) return;
  const std::string script = ScriptBytes(menu);
  if (script.size() > static_cast<size_t>(kMaxScriptLength))
    report.Add(menuPath, 0, "the menu is longer than " + N(kMaxScriptLength) + " bytes",
               "меню длиннее " + N(kMaxScriptLength) + " байт");
  CheckMenu(menu, names, offsetsKnown ? offsets : std::vector<uint32_t>{}, report);
}

void CheckCourse(const std::vector<ClassSources>& classes, CheckReport& report) {
  std::vector<LessonContent> all;
  for (const ClassSources& c : classes) CheckClass(c.menu, c.lessons, report, &all);
  WarnAboutRepeats(all, report);
}

}  // namespace lessonc
