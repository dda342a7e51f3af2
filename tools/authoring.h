// The authors' subcommands of lessonc: check and unpack, and the check that
// build runs before it writes anything (try and preview: tools/try_lesson.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/check.h"

namespace lessonc {

// A class's data files turned back into sources.
struct UnpackedClass {
  std::string menuSource;  // UTF-8, LF line ends; lesson values as {name}
  struct Lesson {
    std::string name;
    std::string source;  // UTF-8, LF line ends
    uint32_t offset = 0;
  };
  std::vector<Lesson> lessons;  // in lesson-file order, names sorting in that order
  // What a build of these sources will not reproduce byte for byte.
  std::vector<std::string> warnings;
};

// Fails (with a message) when the menu file is no menu section.
bool UnpackClass(const std::vector<uint8_t>& menuFile, const std::vector<uint8_t>& lessonFile,
                 UnpackedClass& out, std::string& error);

// Sorts the command-line paths of check and build: folders give their *.les
// files and, if present, their menu.txt; .les files are lessons; any other file
// is the menu. Returns false with a message when two menus are named.
bool SortSourcePaths(const std::vector<std::string>& paths, std::string& menu,
                     std::vector<std::string>& lessons, std::string& error);

// Prints the report to `out` in the author's language; returns its exit status
// (0 clean, 1 with errors, or with warnings when `strict`).
int PrintReport(const CheckReport& report, Lang lang, FILE* out, bool strict = false);

int CheckCommand(int argc, char** argv);
int UnpackCommand(int argc, char** argv);

}  // namespace lessonc
