// The check of a course's content: faults that the tutor shows as written but a
// teacher would not let stand. Each is a warning (`lessonc check --strict` makes
// them errors):
//   - a punctuation statement that speaks of commas or of pressing the blank
//     while its places want signs the statement does not name;
//   - an item (a line of W, D, d or O, a Q or q question with its right answers)
//     given twice in the course;
//   - an item that stands word for word on its lesson's rule page (a T page);
//   - a Q or q whose right answers alone have their height, so that they stand
//     out (and a Q's shuffle never moves them);
//   - a punctuation exercise without a "no sign" place (<_>).
#pragma once
#include <string>
#include <vector>

#include "tools/check.h"
#include "tools/course_source.h"

namespace lessonc {

// What a lesson asks, as the check found it while following the tutor.
struct LessonContent {
  std::string path;
  struct Task {
    char letter = 0;
    int line = 0;                       // the directive's line
    std::vector<SourceLine> statement;  // up to the "$" line (a Q's question)
    std::vector<SourceLine> body;       // from the "$" line to the "#" line
  };
  std::vector<Task> tasks;
  std::vector<SourceLine> rulePages;  // every line of the lesson's T pages
};

// An item of a task: the line it stands on and its words as the pupil sees them
// solved (places filled, the right choice taken), in small letters.
struct ContentItem {
  int line = 0;
  std::vector<std::string> words;  // CP866
};
std::vector<ContentItem> ItemsOf(const LessonContent::Task& task);

// The warnings that one lesson shows by itself.
void WarnAboutLesson(const LessonContent& lesson, CheckReport& report);
// Items given more than once among these lessons (of one class or a whole course).
void WarnAboutRepeats(const std::vector<LessonContent>& lessons, CheckReport& report);

}  // namespace lessonc
