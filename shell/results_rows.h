// The results log and the rows each lesson adds to it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxResultsRows = 1024;

struct ResultsState {
  std::string lessonTitle;
  std::string resultRow;  // "-" when no row is pending; empty at program start
  std::string resultRow2;
  std::vector<std::string> rows;  // the results log, row 1 first
};

ResultsState& Results();
void ResetResultsState();

void BuildTitleRows();
void DrawTopRow();
void AddResultsRow();
std::string CounterCell(int16_t given, int16_t right);
