// `lessonc check` over random class sources: the input is a menu source, then
// (after the key marker) a lesson source, both as an author might save them.
// The check must end, and every line it prints must be free of control bytes
// (the sources' own are shown escaped), in both languages.
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "tools/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzing::SplitInput in = fuzzing::Split(data, size);
  fuzzing::WriteWorkFile("menu.txt", in.data);
  fuzzing::WriteWorkFile("lesson.les", in.keys);
  lessonc::CheckReport report;
  lessonc::CheckClass(fuzzing::WorkDir() + "/menu.txt", {fuzzing::WorkDir() + "/lesson.les"},
                      report);
  for (const lessonc::Problem& p : report.problems)
    for (lessonc::Lang lang : {lessonc::Lang::En, lessonc::Lang::Ru}) {
      const std::string line = lessonc::FormatProblem(p, lang);
      for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        fuzzing::FuzzCheck(b >= 0x20 && b != 0x7F, "a control byte in a line of the report");
      }
    }
  return 0;
}
