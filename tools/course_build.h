// The build step of the lesson compiler: one class's menu source and lesson
// sources become the menu file (its one section at offset 0) and the lesson file
// (the lessons' sections back to back), the menu's lesson references replaced by
// the byte offsets of their sections.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/course_source.h"

namespace lessonc {

struct BuiltLesson {
  std::string name;
  std::string path;
  uint32_t offset = 0;  // where its section starts in the lesson file
  uint32_t scriptBytes = 0;
};

struct BuiltClass {
  std::vector<uint8_t> menuFile;
  std::vector<uint8_t> lessonFile;
  std::vector<BuiltLesson> lessons;  // in lesson-file order
  std::string menuScript;            // the menu text as stored (CP866, CR LF)
};

// The name a lesson is referred to by: its file name without folder and extension.
std::string LessonName(const std::string& path);

// Lesson files in the given paths: files as they are, folders by their "*.les"
// files in name order.
std::vector<std::string> ExpandLessonPaths(const std::vector<std::string>& paths,
                                           Diagnostics& diag);

bool BuildClass(const std::string& menuPath, const std::vector<std::string>& lessonPaths,
                BuiltClass& out, Diagnostics& diag);

}  // namespace lessonc
