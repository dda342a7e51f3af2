// Reading lesson and menu sources for the lesson compiler: UTF-8 text files
// turned into CP866 lines that remember where they came from, and the menu
// syntax split into its parts. Kept apart from the build step so that checks of
// lesson sources can reuse it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lessonc {

struct Diagnostics {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  void Error(const std::string& file, int line, const std::string& message);
  void Warning(const std::string& file, int line, const std::string& message);
  bool Ok() const { return errors.empty(); }
};

struct SourceLine {
  int number = 0;    // 1-based line number in the source file
  std::string text;  // CP866, without the line end
};

struct SourceFile {
  std::string path;
  std::vector<SourceLine> lines;
  // What ReadSource found wrong, for callers that word their own messages:
  std::string readError;  // the file could not be read at all
  // Every character of a line that is not UTF-8 or has no code in CP866; the
  // line keeps a "?" in its place, so that the rest of the file can be checked.
  struct BadCharacter {
    int line;           // 1-based
    size_t offset;      // 0-based byte offset in the UTF-8 line
    int column = 0;     // 1-based character column
    std::string bytes;  // the character as it stands in the file
  };
  std::vector<BadCharacter> badCharacters;
};

// Reads a UTF-8 source (a leading byte-order mark is dropped; LF or CR LF line
// ends) and converts every line to CP866. Malformed UTF-8 and characters CP866
// lacks are errors at their file:line.
bool ReadSource(const std::string& path, SourceFile& out, Diagnostics& diag);

// The script bytes of a source: every line followed by CR LF.
std::string ScriptBytes(const SourceFile& source);

// One line of a menu section, split the way the tutor splits it.
struct MenuLineParts {
  enum class Kind { Outside, Header, Line, End } kind = Kind::Outside;
  std::string menuNumber;  // Header: the text between "[M" and "]", cut to 5
  std::string text;        // Line: before the first "." (cut to 100)
  std::string value;       // Line: the 10 characters after the "." cut to 5
  size_t valueStart = 0;   // Line: where the value begins in the line
  bool hasDot = false;
};

// Splits the lines of a menu source into headers, menu lines and end lines,
// following the tutor: lines outside a menu are ignored.
std::vector<MenuLineParts> SplitMenu(const SourceFile& menu);

// A lesson reference in a menu source: "{name}" right after the "." of a line.
struct LessonRef {
  size_t lineIndex;  // index into SourceFile::lines
  size_t begin;      // position of "{" in the line
  size_t end;        // one past "}"
  std::string name;
};
std::vector<LessonRef> FindLessonRefs(const SourceFile& menu, Diagnostics& diag);

// The standard number conversion of the menu values (leading blanks, optional
// sign, decimal digits or "$" and hexadecimal digits, nothing after).
bool ParseMenuNumber(const std::string& text, int32_t& value);

// What stands between "[M" and "]" of a menu reference ("[M12]" gives "12"); the
// rest after "[M" when no "]" follows, empty when not even "[M" is there.
std::string MenuReferenceNumber(const std::string& reference);

}  // namespace lessonc
