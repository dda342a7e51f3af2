#include "tools/content_warnings.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "platform/cp866.h"
#include "rules/task_rules.h"

using namespace platform::literals;

namespace lessonc {

namespace {

std::string U(const std::string& cp866) {
  return platform::Cp866ToUtf8(cp866);
}

// CP866 letters: А–я (80h–AFh, E0h–EFh), Ё ё (F0h, F1h), and the Latin ones.
bool Letter(unsigned char c) {
  return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF1) || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

char Small(unsigned char c) {
  if (c >= 0x80 && c <= 0x8F) return static_cast<char>(c + 0x20);
  if (c >= 0x90 && c <= 0x9F) return static_cast<char>(c + 0x50);
  if (c == 0xF0) return static_cast<char>(0xF1);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  return static_cast<char>(c);
}

std::string SmallText(const std::string& s) {
  std::string out;
  for (char c : s) out += Small(static_cast<unsigned char>(c));
  return out;
}

// The words of a text: runs of letters, a hyphen between two letters kept.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (Letter(c)) {
      w += Small(c);
    } else if (c == '-' && !w.empty() && i + 1 < text.size() &&
               Letter(static_cast<unsigned char>(text[i + 1]))) {
      w += '-';
    } else if (!w.empty()) {
      words.push_back(w);
      w.clear();
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

struct Place {
  std::string answer;
  int line;
};

// A body line with its <answer> places filled the way the right answers fill
// them (the places read by the exercises' own rule); the sign places of a
// punctuation line are gathered into `places`.
std::string Solved(std::string t, bool punctuation, int line, std::vector<Place>* places) {
  if (punctuation && t.size() > 1 && (t[0] == '=' || t[0] == '*')) t.erase(0, 1);
  size_t from = 0, at = 0;
  std::string ans;
  while (task_rules::TakePlace(t, from, at, ans)) {
    std::string fill;
    if (ans == "|") {
      fill = " ";
    } else if (ans == "~") {
      fill = "-";
    } else if (ans == "/") {
      // written together: nothing between the parts
    } else if (punctuation && !ans.empty() && task_rules::IsSignChar(ans[0])) {
      if (places) places->push_back({ans, line});
      for (char c : ans) fill += c == '_' ? ' ' : c;
      fill += ' ';
    } else {
      fill = ans;
    }
    t.insert(at, fill);
    from = at + fill.size();
  }
  return t;
}

// The text of an O line with its right choice taken.
std::string SolvedChoice(const std::string& t) {
  const size_t blank = t.find(' ');
  if (blank == std::string::npos) return t;
  const int right = std::atoi(t.substr(0, blank).c_str());
  std::string out;
  int k = 0;
  bool in = false, take = false;
  for (char c : t.substr(blank + 1)) {
    if (c == '[') {
      in = true;
      take = ++k == right;
    } else if (c == ']') {
      in = false;
    } else if (!in || take) {
      out += c;
    }
  }
  return out;
}

struct ChoiceAnswer {
  bool right = false;
  int height = 0;
  std::string text;
};

std::vector<ChoiceAnswer> Answers(const LessonContent::Task& task) {
  std::vector<ChoiceAnswer> answers;
  for (const SourceLine& l : task.body) {
    if (l.text.empty()) continue;
    if (l.text[0] == ' ' && !answers.empty()) {
      ++answers.back().height;
      answers.back().text += l.text;
      continue;
    }
    answers.push_back({l.text[0] == '+', 1, l.text.substr(1)});
  }
  return answers;
}

bool Punctuation(char letter) {
  return letter == 'D' || letter == 'd';
}

// The signs a punctuation statement names; all of them for "знаки препинания".
std::set<char> NamedSigns(const std::string& small) {
  auto has = [&](std::string_view cp866) { return small.find(cp866) != std::string::npos; };
  if (has("препинани"_866)) return {'!', '"', '(', ')', ',', '-', '.', ':', ';', '?'};
  std::set<char> s;
  if (has("запят"_866)) s.insert(',');
  if (has("точк"_866)) s.insert('.');
  if (has("с запят"_866)) s.insert(';');
  if (has("многоточ"_866)) s.insert('.');
  if (has("вопрос"_866)) s.insert('?');
  if (has("восклиц"_866)) s.insert('!');
  if (has("двоеточ"_866)) s.insert(':');
  if (has("тире"_866) || has("дефис"_866)) s.insert('-');
  if (has("кавыч"_866)) s.insert('"');
  if (has("скобк"_866)) s.insert({'(', ')'});
  if (has("в конце"_866)) s.insert({'.', '?', '!'});
  return s;
}

void WarnAboutStatement(const LessonContent& lesson, const LessonContent::Task& task,
                        CheckReport& report) {
  std::string statement;
  for (const SourceLine& l : task.statement) statement += SmallText(l.text) + " ";
  std::vector<Place> places;
  for (const SourceLine& l : task.body) Solved(l.text, true, l.number, &places);
  const bool commas = statement.find("запят"_866) != std::string::npos;
  const bool blank = statement.find("пробел"_866) != std::string::npos;
  if (!places.empty() && std::none_of(places.begin(), places.end(), [](const Place& p) {
        return p.answer.find_first_not_of('_') == std::string::npos;
      }))
    report.Warn(lesson.path, task.line,
                "the punctuation exercise has no \"no sign\" place (<_>): the pupil never has to "
                "decide that no sign is "
                "needed",
                "в упражнении на пунктуацию нет ни одного места без знака (<_>): ученику не "
                "приходится решать, что знак "
                "не нужен");
  if (!commas && !blank) return;
  const std::set<char> named = NamedSigns(statement);
  for (const Place& p : places)
    for (char c : p.answer)
      if (c != '_' && !named.count(c)) {
        const std::string what =
            commas ? "of commas" : "of pressing the blank where no sign is needed";
        const std::string whatRu = commas ? "о запятых" : "о пробеле там, где знак не нужен";
        report.Warn(
            lesson.path, task.line,
            "the statement speaks " + what + ", but the place on line " + std::to_string(p.line) +
                " wants \"" + U(p.answer) + "\": name every sign the places want",
            "задание говорит " + whatRu + ", а место в строке " + std::to_string(p.line) +
                " требует «" + U(p.answer) + "»: назовите все знаки, которые нужны в местах");
        return;
      }
}

void WarnAboutHeights(const LessonContent& lesson, const LessonContent::Task& task,
                      CheckReport& report) {
  const std::vector<ChoiceAnswer> answers = Answers(task);
  std::set<int> right, wrong;
  for (const ChoiceAnswer& a : answers) (a.right ? right : wrong).insert(a.height);
  if (right.empty() || wrong.empty()) return;
  for (int h : right)
    if (wrong.count(h)) return;
  report.Warn(
      lesson.path, task.line,
      "no wrong answer is as high as the right one (" + std::to_string(*right.begin()) +
          (*right.begin() == 1 ? " line" : " lines") +
          "): it stands out and a shuffle never moves it; give the answers the same height",
      "ни один неверный ответ не занимает столько строк, сколько верный (" +
          std::to_string(*right.begin()) +
          "): верный ответ заметен, и перемешивание его не сдвигает; сделайте ответы одной высоты");
}

std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

}  // namespace

std::vector<ContentItem> ItemsOf(const LessonContent::Task& task) {
  std::vector<ContentItem> items;
  if (task.letter == 'W' || Punctuation(task.letter)) {
    for (const SourceLine& l : task.body)
      items.push_back(
          {l.number, Words(Solved(l.text, Punctuation(task.letter), l.number, nullptr))});
  } else if (task.letter == 'O') {
    for (const SourceLine& l : task.body) items.push_back({l.number, Words(SolvedChoice(l.text))});
  } else if (task.letter == 'Q' || task.letter == 'q') {
    // An I task is the lesson's branch ("finish the lesson?"), no item.
    std::string text;
    for (const SourceLine& l : task.statement) text += l.text + " ";
    for (const ChoiceAnswer& a : Answers(task))
      if (a.right) text += "| " + a.text;
    items.push_back({task.line, Words(text)});
  }
  std::erase_if(items, [](const ContentItem& i) { return i.words.empty(); });
  return items;
}

void WarnAboutLesson(const LessonContent& lesson, CheckReport& report) {
  std::vector<std::string> page;
  for (const SourceLine& l : lesson.rulePages)
    for (std::string& w : Words(l.text)) page.push_back(std::move(w));
  for (const LessonContent::Task& task : lesson.tasks) {
    if (Punctuation(task.letter)) WarnAboutStatement(lesson, task, report);
    if (task.letter == 'Q' || task.letter == 'q') WarnAboutHeights(lesson, task, report);
    if (task.letter != 'W' && task.letter != 'O' && !Punctuation(task.letter)) continue;
    for (const ContentItem& item : ItemsOf(task))
      if (std::search(page.begin(), page.end(), item.words.begin(), item.words.end()) != page.end())
        report.Warn(lesson.path, item.line,
                    "\"" + U(Joined(item.words)) +
                        "\" stands word for word on the lesson's rule page: the pupil copies "
                        "instead of applying the rule",
                    "«" + U(Joined(item.words)) +
                        "» слово в слово есть на странице правила этого урока: ученик "
                        "списывает, а не применяет правило");
  }
}

void WarnAboutRepeats(const std::vector<LessonContent>& lessons, CheckReport& report) {
  std::map<std::string, std::pair<std::string, int>> first;
  for (const LessonContent& lesson : lessons)
    for (const LessonContent::Task& task : lesson.tasks)
      for (const ContentItem& item : ItemsOf(task)) {
        const std::string key =
            (task.letter == 'Q' || task.letter == 'q' ? "?" : "") + Joined(item.words);
        const auto [it, fresh] = first.try_emplace(key, lesson.path, item.line);
        if (fresh) continue;
        const std::string where = it->second.first + ":" + std::to_string(it->second.second);
        report.Warn(lesson.path, item.line,
                    "\"" + U(Joined(item.words)) + "\" is given already at " + where +
                        "; every item once in the course",
                    "«" + U(Joined(item.words)) + "» уже дано в " + where +
                        "; каждое задание — один раз на курс");
      }
}

}  // namespace lessonc
