// The results journal of `tutor`: off unless a results folder is given; then
// every results row the shell logs becomes one record in the run's file. In
// the browser every record goes to the page instead (Module.tutorRecord).
#pragma once
#include <string>

namespace journal {

// The folder to use: the --results option, else TUTOR_RESULTS, else the
// settings' "results"; "" when none of them is set.
std::string ResultsFolder(const std::string& option, const std::string& setting);

// Before the front end starts: opens the run's file in `folder` ("" leaves the
// journal off). When that fails the reason goes to standard error and the
// notice is shown by StartResultsJournal.
void OpenResultsJournal(const std::string& folder);
// At the start of the program body, before the title: the notice when the
// folder could not be written, then the journal starts hearing the shell.
void StartResultsJournal();
// After the program has ended: an unused file is removed, and writes that
// failed during the run are reported on standard error.
void CloseResultsJournal();

}  // namespace journal
