#include "shell/results_rows.h"

namespace {
ResultsState resultsState;
}

ResultsState& Results() {
  return resultsState;
}
void ResetResultsState() {
  resultsState = ResultsState{};
}
