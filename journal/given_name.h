// The pupil's name as a page that embeds the tutor knows it (a learning
// platform's learner name): it stands ready in the name entry's two fields,
// which the pupil still confirms or changes.
#pragma once
#include <string>

namespace journal {

// Both fields from UTF-8: letters the code page lacks are left out, and each
// keeps to the editor's 19 characters.
void GivePupilName(const std::string& surname, const std::string& name);

// In the browser: reads Module.tutorPupilName ({surname, name}, UTF-8) if the
// page set it. Elsewhere nothing is given.
void TakePupilNameFromPage();

}  // namespace journal
