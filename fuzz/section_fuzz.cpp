// The section loader on any file and any offset: the input's first byte picks how
// the offset is made, the rest is the data file. LoadSection must leave the
// screen as it found it, hold a script of at most 32767 bytes, never read or
// write outside its buffers, and end only by returning (an I/O error report
// would be a halt with the DOS code; none can happen on a readable file).
#include <cstring>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "lessondata/script_reader.h"
#include "lessondata/section_loader.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data + 5), size - 5);
  int32_t offset;
  uint32_t raw = 0;
  std::memcpy(&raw, data + 1, 4);
  if (data[0] & 0x80) {
    offset = static_cast<int32_t>(raw);  // anything, negative and far beyond included
  } else {
    // Mostly inside the file, now and then just past its end.
    offset = static_cast<int32_t>(raw % (file.size() + 8));
  }
  fuzzing::FreshMachine({});
  const fuzzing::RunScope scope;
  fuzzing::WriteWorkFile("900.cod", file);

  // Something on the screen that the reading window must give back.
  for (int i = 0; i < platform::kTextBytes; ++i)
    platform::TextMemory()[i] = static_cast<uint8_t>(i * 7);
  uint8_t before[platform::kTextBytes];
  std::memcpy(before, platform::TextMemory(), sizeof before);
  const int16_t depth = Screen().depth;

  const int status = fuzzing::RunGuarded(
      [&] { fuzzing::FuzzCheck(LoadSection("900.cod", offset), "a readable file did not open"); });
  fuzzing::FuzzCheck(status == -1, "LoadSection halted on a readable file");
  fuzzing::FuzzCheck(std::memcmp(before, platform::TextMemory(), sizeof before) == 0,
                     "LoadSection did not restore the screen");
  fuzzing::FuzzCheck(Screen().depth == depth, "LoadSection left a saved screen behind");
  const ScriptState& s = Script();
  fuzzing::FuzzCheck(s.length >= 0 && s.length <= kMaxScriptLength, "a script length out of range");
  fuzzing::FuzzCheck((s.length == 0) == (s.buffer == nullptr), "buffer and length disagree");
  fuzzing::FuzzCheck(s.cursor == 1, "the script cursor does not start at 1");

  // The decoded text must read to its end like any script.
  fuzzing::RunGuarded([] {
    std::string line;
    while (NextDirective() != '#' || !AtScriptEnd()) {
    }
  });
  ReleaseSection();
  // A missing file is reported to the caller, not fatal.
  fuzzing::FuzzCheck(fuzzing::RunGuarded([] {
                       fuzzing::FuzzCheck(!LoadSection("nothing.cod", 0), "a missing file opened");
                     }) == -1,
                     "a missing file ended the program");
  return 0;
}
