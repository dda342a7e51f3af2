#include "scoring/score.h"

namespace {
ScoreState scoreState;
}

ScoreState& Score() {
  return scoreState;
}
void ResetScoreState() {
  scoreState = ScoreState{};
}

void ClearCounters() {
  ScoreState& s = scoreState;
  s.questionsGiven = s.questionsRight = 0;
  s.lettersGiven = s.lettersRight = 0;
  s.signsGiven = s.signsRight = 0;
  s.joinsGiven = s.joinsRight = 0;
}
