// The check the teacher page runs on a class's data files before it keeps
// them: the menu file must decode to a menu, the lesson file must be a chain
// of sections as lessonc writes them. Built on lessonc's own unpacking, so the
// page and the authoring tool agree on what a sound course file is.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/authoring.h"
#include "tools/sections.h"

namespace {

std::string checkResult;

}  // namespace

// Returns "" for sound files, "E<reason>" for files the tutor cannot use,
// "W<reason>" for files it can use only in part (the page asks the teacher).
// Reasons are in Russian, UTF-8.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tutor_check_course(const uint8_t* menu, int menuBytes,
                                                               const uint8_t* lessons,
                                                               int lessonBytes) {
  const std::vector<uint8_t> menuFile(menu, menu + menuBytes);
  const std::vector<uint8_t> lessonFile(lessons, lessons + lessonBytes);
  lessonc::UnpackedClass unpacked;
  std::string error;
  checkResult.clear();
  if (!lessonc::UnpackClass(menuFile, lessonFile, unpacked, error)) {
    checkResult = "EФайл меню не читается как меню тренажёра (" + error + ").";
  } else if (lessonFile.size() < 4 || lessonc::SectionLength(lessonFile, 0) == 0) {
    checkResult = "EФайл уроков пуст: в нём нет ни одного урока.";
  } else if (unpacked.lessons.empty()) {
    checkResult = "EВ файле уроков не найдено ни одного урока.";
  } else {
    for (const std::string& w : unpacked.warnings)
      if (w.find("the lesson file is not") != std::string::npos) {
        checkResult =
            "WФайл уроков прочитан не до конца: разделы после одного из уроков не такие, "
            "какие пишет lessonc (" +
            w + "). Уроки за этим местом могут не открыться.";
        break;
      }
  }
  return checkResult.c_str();
}
