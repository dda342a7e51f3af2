// `lessonc try` and `lessonc preview`: one lesson in a throw-away course, opened
// in the tutor at once (or the full way), and pictures of its screens.
#pragma once
#include <string>

namespace lessonc {

int TryCommand(int argc, char** argv, const char* argv0);
int PreviewCommand(int argc, char** argv, const char* argv0);

// The menu `try` puts in front of a single lesson.
std::string TryMenuSource(const std::string& lessonName, const std::string& titleUtf8);

}  // namespace lessonc
