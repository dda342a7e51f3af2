// The one notice the results journal may show: before the title screen, when
// the results folder cannot be written. The lessons run as always after it.
#pragma once
#include <string>

namespace journal {

// The reason in Russian (UTF-8) for an errno of creating or writing a file.
std::string ReasonInRussian(int error);
// Draws the notice over the blank screen, waits for Enter and gives the screen
// back as it was. `folder` is the folder as the user gave it (UTF-8).
void ShowResultsNotice(const std::string& reason, const std::string& folder);

}  // namespace journal
