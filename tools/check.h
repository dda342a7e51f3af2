// The authors' check of lesson and menu sources: everything the tutor would read
// wrongly, cut, skip, beep at, refuse or draw off the screen, found before a
// pupil meets it. Every exercise is followed the way the tutor reads it, line by
// line, so a missing end line shows up where the tutor would lose its way; whether
// a task is shown is asked of the exercises' own rules (rules/task_rules.h).
// Parts: check.cpp (lessons, classes, the course), menu_check.cpp (menus),
// check_report.cpp (the report), content_warnings.cpp (the content warnings).
#pragma once
#include <string>
#include <vector>

#include "tools/course_source.h"

namespace lessonc {

enum class Lang { En, Ru };

// An error is what the tutor reads wrongly, cuts, skips, refuses or draws off the
// screen; a warning is a fault of the content that the tutor shows as written
// (an instruction that contradicts its places, a repeated item, a giveaway).
enum class Severity { Error, Warning };

// Whether the problem means that the tutor refuses the task: instead of it the
// exercise shows its notice ("Это задание не помещается на экране" or "Это
// задание пустое"), always or only for some shuffles of its lines.
enum class Unshowable { No, Always, ByShuffle };

struct Problem {
  std::string file;
  int line = 0;    // 1-based; 0 for the file as a whole
  int column = 0;  // 1-based character column; 0 when the line is meant as a whole
  std::string en;
  std::string ru;
  Severity severity = Severity::Error;
  Unshowable unshowable = Unshowable::No;
};

struct CheckReport {
  std::vector<Problem> problems;
  void Add(const std::string& file, int line, std::string en, std::string ru);
  void Warn(const std::string& file, int line, std::string en, std::string ru);
  size_t Errors() const;
  size_t Warnings() const;
  // No errors; with `strict`, no warnings either.
  bool Clean(bool strict = false) const { return Errors() == 0 && (!strict || Warnings() == 0); }
};

// "file:line: error: message" in the author's language; with `strict` a warning
// is printed as an error. Control characters of the sources (and of the file
// name) are shown escaped as \xHH, so that a report never steers the terminal.
std::string FormatProblem(const Problem& p, Lang lang, bool strict = false);

// Bytes below 20h, 7Fh and the C1 controls of UTF-8 written as \xHH / \u00HH.
std::string EscapeControls(const std::string& utf8);

// The closing line of a check: how many lessons were read, errors and warnings,
// with the plural forms of each language.
std::string SummaryLine(size_t lessons, size_t errors, size_t warnings, Lang lang, bool strict);

// --lang wins; otherwise LESSONC_LANG, then LANG ("ru…" gives Russian).
Lang LangFromEnvironment();

struct LessonContent;

// One lesson source, already in CP866, with the warnings about its content;
// what it asks goes to `content` when given (for the checks across lessons).
void CheckLesson(const SourceFile& lesson, CheckReport& report, LessonContent* content = nullptr);

// A menu source. `lessonNames` are the lessons a {name} may refer to; when
// `lessonOffsets` is not empty it holds each lesson's offset in the lesson file
// (same order as the names), so that offsets beyond the menu's five digits show.
void CheckMenu(const SourceFile& menu, const std::vector<std::string>& lessonNames,
               const std::vector<uint32_t>& lessonOffsets, CheckReport& report);

// Reads and checks a class: the menu (may be empty, then only the lessons are
// checked) and the lesson files, laid out as `lessonc build` lays them out. What
// the lessons ask is added to `contents` when given; otherwise the items given
// twice within the class are reported here.
void CheckClass(const std::string& menuPath, const std::vector<std::string>& lessonPaths,
                CheckReport& report, std::vector<LessonContent>* contents = nullptr);

// One class of a course: its menu source and lesson sources.
struct ClassSources {
  std::string menu;
  std::vector<std::string> lessons;
};

// Checks every class as CheckClass does, then the course as a whole (what only
// shows across lessons and classes, such as an item given twice).
void CheckCourse(const std::vector<ClassSources>& classes, CheckReport& report);

// Reads a source for the check: like ReadSource, with every character that is
// not UTF-8 or that CP866 lacks reported in both languages at its line and
// column. Such characters stand as "?" in the lines, which are then checked like
// any others; false only when the file cannot be read at all.
bool ReadSourceChecked(const std::string& path, SourceFile& out, CheckReport& report);

}  // namespace lessonc
