// One line of the results journal: a JSON object in UTF-8 for every results
// row the tutor logs. The keys and their meaning are fixed (docs/results.md);
// "version" says which set of them a line follows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/lesson_outcome.h"

namespace journal {

inline constexpr int kRecordVersion = 1;

// What is the same for every record of one run.
struct RunFacts {
  std::string host;               // the machine's name
  std::string program;            // "tutor 0.1.0"
  int64_t wallMsAtStart = 0;      // the wall clock (ms since 1970) ...
  uint64_t programMsAtStart = 0;  // ... at this program time
};

// The record of one outcome, without the line end.
std::string RecordLine(const LessonOutcome& outcome, const RunFacts& run);

// "2026-12-21T09:05:00+03:00": local time with its offset, to the second.
std::string IsoLocalTime(int64_t unixSeconds);
// A JSON string literal (quotes included) of UTF-8 text.
std::string JsonString(std::string_view utf8);

}  // namespace journal
