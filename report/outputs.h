// What tutor-report writes from the merged records: CSV for spreadsheets, the
// records as one JSON array, and an HTML sheet per class for the teacher.
#pragma once
#include <string>
#include <vector>

#include "report/records.h"

namespace report {

// Which records go in; the dates compare with the day of "started" as the
// pupil's machine wrote it ("YYYY-MM-DD", inclusive; empty: no bound).
struct Filter {
  int classNumber = 0;  // 0: every class
  std::string since, until;
};

// The records that pass, in the order of their start (then finish, pupil,
// lesson), so that the output does not depend on the order of the files.
std::vector<Record> Selected(std::vector<Record> records, const Filter& filter);

// A byte-order mark, the header row with the record's key names (the counters
// as questions_given, questions_right, ...), one row per record; CR LF line ends.
std::string Csv(const std::vector<Record>& records, char separator);
// The records as written, as one array.
std::string JsonArray(const std::vector<Record>& records);

struct HtmlFacts {
  int filesRead = 0;
  Filter filter;
};
// One self-contained page (inline CSS and SVG, no script) that prints on A4
// landscape: per class a sheet of pupils x lessons with the marks.
std::string Html(const std::vector<Record>& records, const HtmlFacts& facts);

}  // namespace report
