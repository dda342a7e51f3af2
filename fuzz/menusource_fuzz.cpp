// lessonc's menu source parser and build on any menu source, with two small
// lessons it may name ({one}, {two}): a build that succeeds gives a menu file
// whose one section decodes to the menu text it kept, within the tutor's limit.
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "tools/course_build.h"
#include "tools/sections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool lessonsWritten = [] {
    fuzzing::WriteWorkFile("one.les", "@H\nПервый\n@T\nСтраница.\n#\n");
    fuzzing::WriteWorkFile("two.les", "@H\nВторой\n@T\nСтраница.\n#\n");
    return true;
  }();
  (void)lessonsWritten;
  fuzzing::WriteWorkFile("menu.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string dir = fuzzing::WorkDir();
  lessonc::BuiltClass built;
  lessonc::Diagnostics diag;
  const bool ok =
      lessonc::BuildClass(dir + "/menu.txt", {dir + "/one.les", dir + "/two.les"}, built, diag);
  if (!ok) {
    fuzzing::FuzzCheck(!diag.errors.empty(), "a failed build without an error");
    return 0;
  }
  fuzzing::FuzzCheck(built.menuScript.size() <= lessonc::MaxSectionBytes(),
                     "a menu over the limit");
  std::vector<uint8_t> decoded;
  std::string error;
  fuzzing::FuzzCheck(lessonc::DecodeSectionAt(built.menuFile, 0, decoded, error),
                     "the menu file does not decode");
  fuzzing::FuzzCheck(std::string(decoded.begin(), decoded.end()) == built.menuScript,
                     "the menu file does not hold the menu text");
  return 0;
}
