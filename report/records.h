// The records that tutor-report reads: every *.jsonl of the results folders,
// one record per line. A line it does not understand (a torn last line, a
// foreign file, a record of another version, a missing key) is skipped with a
// warning naming the file and the line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace report {

struct Record {
  std::string surname, name, pupil;
  int classNumber = 0;  // 5-9
  std::string lesson;
  std::vector<std::string> menu;
  std::string started, finished;            // as written (ISO 8601 with offset)
  int64_t startedUtc = 0, finishedUtc = 0;  // seconds since 1970
  int counters[4][2] = {};                  // questions, letters, signs, joins: given, right
  int mark = 0;                             // 1-5; 0 for null
  bool gaveUp = false;
  std::string host;
  int version = 0;
  std::string line;  // the line as written (the JSON output gives it back whole)
};

struct ReadResult {
  std::vector<Record> records;
  std::vector<std::string> warnings;  // "FILE:LINE: why"
  int filesRead = 0;                  // files that gave at least one record
  int filesSeen = 0;
};

// The *.jsonl files under each folder (recursively, in name order); a file
// named directly is taken whatever its name.
std::vector<std::string> JournalFiles(const std::vector<std::string>& paths,
                                      std::vector<std::string>& warnings);

// Reads one file's text into `into`.
void ReadJournalText(const std::string& text, const std::string& fileName, ReadResult& into);
void ReadJournalFiles(const std::vector<std::string>& files, ReadResult& into);

// Parses one line (all but Record::line); false with `why` when it is not a
// record this reader knows.
bool ParseRecord(const std::string& line, Record& record, std::string& why);

// "2026-12-21T09:05:00+03:00" -> seconds since 1970 (UTC); false when malformed.
bool ParseIsoTime(const std::string& text, int64_t& utc);

// The one name of a pupil whatever the case, the blanks or е/ё: lower case,
// ё as е, runs of blanks as one, none at the ends.
std::string PupilKey(const std::string& pupil);

}  // namespace report
