// `lessonc unpack` and its section framing on any pair of files: the input is
// the menu file, then (after the key marker) the lesson file. However the
// lengths are stated, unpacking stays within the tutor's section limit: no
// lesson source may hold more than a section's bytes can give.
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "tools/authoring.h"
#include "tools/sections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzing::SplitInput in = fuzzing::Split(data, size);
  const std::vector<uint8_t> menu(in.data.begin(), in.data.end());
  const std::vector<uint8_t> lessons(in.keys.begin(), in.keys.end());
  lessonc::UnpackedClass out;
  std::string error;
  if (!lessonc::UnpackClass(menu, lessons, out, error)) {
    fuzzing::FuzzCheck(!error.empty(), "a refusal without a message");
    return 0;
  }
  // A CP866 byte is at most 3 UTF-8 bytes; CR LF becomes LF, and each line gains one.
  const size_t most = 3u * lessonc::MaxSectionBytes() + lessonc::MaxSectionBytes() + 16;
  fuzzing::FuzzCheck(out.menuSource.size() <= most + 20u * 8, "a menu source beyond the limit");
  for (const auto& l : out.lessons) {
    fuzzing::FuzzCheck(l.source.size() <= most, "a lesson source beyond the limit");
    fuzzing::FuzzCheck(l.offset < lessons.size(), "a lesson from outside the lesson file");
  }
  return 0;
}
