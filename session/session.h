// The little the whole of a tutor session shares: who the pupil is, whether the
// current lesson is being given up, whether Esc is locked out, and the number
// that starts the current task with the blanks that indent its next lines.
// Every folder above this one reads and sets it; it depends on nothing.
#pragma once
#include <string>

struct SessionState {
  std::string pupilName = "Incognito";  // set by EnterPupilName
  std::string pupilSurname;             // as typed there (only the results journal reads it)
  std::string givenSurname, givenName;  // what the name entry's fields start with (a page's)
  bool abortFlag = false;               // the pupil gave the lesson up
  bool giveUpLock = false;              // Esc is an ordinary key, not the give-up dialog
  std::string taskPrefix;               // "3. "
  std::string taskIndent;               // as many blanks
};

SessionState& Session();
void ResetSessionState();
