// The score counters shared by the exercises, and the grading screen.
#pragma once
#include <cstdint>
#include <string>

struct ScoreState {
  int16_t questionsGiven = 0, questionsRight = 0;
  int16_t lettersGiven = 0, lettersRight = 0;
  int16_t signsGiven = 0, signsRight = 0;
  int16_t joinsGiven = 0, joinsRight = 0;
  int16_t taskNumber = 0;
  char lastTaskKind = ' ';  // the kind that picks the grading rule
  int16_t grade = 10;       // 1-5, or 10 when no grading screen was shown
};

ScoreState& Score();
void ResetScoreState();
void ClearCounters();  // the eight counters, not taskNumber

void GradeTask();
// The mark 1-5 that the counters earn under the rule of lastTaskKind (D, O, Q, R, W).
int16_t MarkForCounters();
std::string QuestionEnding(int16_t n);
std::string ErrorEnding(int16_t n);
