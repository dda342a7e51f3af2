#include "journal/results_journal.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "journal/earlier.h"
#include "journal/given_name.h"
#include "journal/journal_file.h"
#include "journal/notice.h"
#include "journal/record.h"
#include "platform/clock.h"
#include "shell/lesson_outcome.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The page keeps the records (IndexedDB); it defines Module.tutorRecord when it
// wants them. The line is one JSON object without the line end.
// The formatter would break JavaScript operators such as ===.
// clang-format off
EM_JS(void, tutor_record_to_page, (const char* line), {
  if (typeof Module.tutorRecord === 'function') Module.tutorRecord(UTF8ToString(line));
});
// clang-format on
#endif

#ifndef TUTOR_VERSION
#define TUTOR_VERSION "0.1.0"
#endif

namespace journal {

namespace {

struct JournalState {
  std::string folder;
  JournalFile file;
  RunFacts run;
  std::string noticeReason;  // set when the folder could not be written
  std::string lastError;     // the last write that failed, for the end of the run
  int failedWrites = 0;
};

JournalState& State() {
  static JournalState state;
  return state;
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}

void Record(const LessonOutcome& outcome) {
  JournalState& s = State();
  const std::string line = RecordLine(outcome, s.run);
#ifdef __EMSCRIPTEN__
  tutor_record_to_page(line.c_str());
#endif
  if (!s.file.open()) return;
  const FileError e = s.file.Append(line);
  if (e.error) {
    s.lastError = e.message;
    ++s.failedWrites;
  }
}

}  // namespace

std::string ResultsFolder(const std::string& option, const std::string& setting) {
  if (!option.empty()) return option;
  const char* env = std::getenv("TUTOR_RESULTS");
  if (env && *env) return env;
  return setting;
}

void OpenResultsJournal(const std::string& folder) {
  JournalState& s = State();
  s.folder = folder;
  s.run.host = HostName();
  if (folder.empty()) return;
  const FileError e = s.file.Open(folder, s.run.host);
  if (e.error) {
    std::fprintf(stderr, "tutor: the results will not be saved: %s\n", e.message.c_str());
    s.noticeReason = ReasonInRussian(e.error);
  }
}

void StartResultsJournal() {
  JournalState& s = State();
  TakeEarlierRecordsFromPage();
  TakePupilNameFromPage();
  if (!s.noticeReason.empty()) ShowResultsNotice(s.noticeReason, s.folder);
  s.run.program = std::string("tutor ") + TUTOR_VERSION;
  s.run.wallMsAtStart = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  s.run.programMsAtStart = platform::NowMs();
#ifndef __EMSCRIPTEN__
  if (!s.file.open()) return;
#endif
  SetLessonOutcomeHook(Record);
}

void CloseResultsJournal() {
  JournalState& s = State();
  SetLessonOutcomeHook(nullptr);
  if (!s.file.open()) return;
  if (s.file.empty()) unlink(s.file.path().c_str());
  if (s.failedWrites > 0)
    std::fprintf(stderr, "tutor: %d results could not be written to '%s' (the last time: %s)\n",
                 s.failedWrites, s.file.path().c_str(), s.lastError.c_str());
}

}  // namespace journal
