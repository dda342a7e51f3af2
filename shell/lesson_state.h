// State of the lesson shell that the exercises share through it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LessonState {
  int16_t classIndex = 0;      // 0-4 on the class strip
  int16_t classNumber = 5;     // 5-9
  std::string menuFileName;    // "500.ovl" ... without a path
  std::string lessonFileName;  // "500.cod" ...
  int32_t lessonOffset = 0;
  char currentDirective = '#';
  bool menuReopen = false;
  int16_t menuCursor[30] = {};  // remembered cursor per menu
  uint8_t classRow[160] = {};   // screen row 0 as the class choice left it
  // For the results journal: the titles of the menus the last walk went
  // through, and the program time (ms) at which the lesson started.
  std::vector<std::string> menuPath;
  uint64_t startedMs = 0;
};

LessonState& Lesson();
void ResetLessonState();

// The bookkeeping of one directive letter before it runs: the last graded kind,
// the task number with its prefix and indent.
void NoteDirective(char letter);
// The directive loop of one lesson (exposed for tests).
void RunDirectiveLoop();
// What a lesson starts with: the give-up lock and the abort flag cleared, the
// counters and the task number at 0, no task kind yet.
void StartLesson();
// One whole lesson, as the menu loop runs it: the section at
// Lesson().lessonFileName / lessonOffset decoded (a file that cannot be opened
// is a run-time error), StartLesson, the directive loop, the buffer released
// and the results row added.
void RunLesson();
// The whole program body of `tutor`.
void TutorMain();
// `tutor --lesson FILE[:OFFSET]`: that lesson at once (no title, no name, no
// class choice), then the program ends. The value has passed ParseLessonOption.
void OpenLessonMain(const std::string& lesson);
// Splits FILE[:OFFSET] (a file name in the data folder, a byte offset of at
// most nine digits, 0 when left out); false when it is neither.
bool ParseLessonOption(const std::string& lesson, std::string& file, int32_t& offset);
