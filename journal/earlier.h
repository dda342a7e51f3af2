// Earlier results that a run starts with (a page that keeps records elsewhere,
// such as a learning platform, gives them back): their rows go into the F1 log
// right after the program empties it at start-up.
#pragma once
#include <string>
#include <vector>

#include "shell/lesson_outcome.h"

namespace journal {

// One outcome per line, fields separated by tabs: class, lesson title (UTF-8),
// questions given, right, letters given, right, signs given, right, joins
// given, right, mark (0 for none), gave up (0 or 1). Lines that do not fit are
// skipped.
std::vector<LessonOutcome> OutcomesFromRows(const std::string& text);

// In the browser: reads Module.tutorEarlierRecords (record lines or objects)
// if the page set it, and hands their outcomes to the shell.
void TakeEarlierRecordsFromPage();

}  // namespace journal
