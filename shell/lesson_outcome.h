// What the shell tells the outside about every results row it logs: the one
// place where the classroom parts (the results journal) meet the lesson shell.
// The exercises know nothing of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct LessonOutcome {
  // Texts are CP866, as the program holds them.
  std::string surname;                // as typed; empty when the pupil typed none
  std::string name;                   // the pupil name ("Incognito" when none)
  int16_t classNumber = 5;            // 5-9
  std::string title;                  // the lesson title from its H line
  std::vector<std::string> menuPath;  // the titles of the menus walked to the lesson
  uint64_t startedMs = 0;             // program time (platform::NowMs) of the start
  uint64_t finishedMs = 0;            // and of the row
  // The counters as the lesson left them (not the 100/100 that a row without a
  // grading screen shows).
  int16_t questionsGiven = 0, questionsRight = 0;
  int16_t lettersGiven = 0, lettersRight = 0;
  int16_t signsGiven = 0, signsRight = 0;
  int16_t joinsGiven = 0, joinsRight = 0;
  int16_t mark = 0;  // 1-5 from the grading screen, 0 when none was shown
  bool gaveUp = false;
};

using LessonOutcomeHook = void (*)(const LessonOutcome&);
// Called by AddResultsRow right after the grading screen, for every row it
// logs; nullptr (the default) calls nothing.
void SetLessonOutcomeHook(LessonOutcomeHook hook);

// Appends to the results log the rows that AddResultsRow logged for this
// outcome, without drawing anything: for a run that continues results kept
// elsewhere (only the class, title, counters, mark and give-up are used).
void RestoreResultsRows(const LessonOutcome& outcome);
// Outcomes whose rows the run starts with: the program empties the results log
// at start-up and then restores these rows (none by default).
void SetEarlierOutcomes(std::vector<LessonOutcome> outcomes);
void RestoreEarlierOutcomes();
