// The script reader on any bytes: ReadScriptLine, NextDirective, AtScriptEnd,
// GetScriptPos and SetScriptPos. The first two bytes are a position to start
// from (any signed 16-bit value, set unchecked as the I directive does); the rest
// is the decoded script. A lone "@" ends the run with a halt, as it should.
#include <cstring>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "lessondata/script_reader.h"
#include "platform/dosmem.h"

namespace {

void ReadWholeScript(int32_t length) {
  std::string line, again;
  // Every call consumes at least one byte or ends the script, so this bounds it.
  const int32_t most = length + 2;
  for (int32_t steps = 0;; ++steps) {
    fuzzing::FuzzCheck(steps <= most, "NextDirective does not reach the end of the script");
    const int16_t before = GetScriptPos();
    const bool endBefore = AtScriptEnd();
    const char letter = NextDirective();
    if (endBefore) fuzzing::FuzzCheck(letter == '#', "a directive after the end of the script");
    if (letter == '#' && AtScriptEnd()) break;
    fuzzing::FuzzCheck(GetScriptPos() > before || AtScriptEnd(), "the cursor did not move");
    // A body line read twice from the same position reads the same.
    const int16_t pos = GetScriptPos();
    ReadScriptLine(line);
    fuzzing::FuzzCheck(line.size() <= 255, "a line longer than 255 characters");
    SetScriptPos(pos);
    ReadScriptLine(again);
    fuzzing::FuzzCheck(line == again, "SetScriptPos did not return to the same line");
    SetScriptPos(pos);
  }
  // Reading past the end never fails and yields empty lines.
  ReadScriptLine(line);
  fuzzing::FuzzCheck(line.empty() && AtScriptEnd(), "a line read past the end of the script");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int16_t start = static_cast<int16_t>(data[0] | (data[1] << 8));
  size_t length = size - 2;
  if (length > static_cast<size_t>(kMaxScriptLength)) length = kMaxScriptLength;
  fuzzing::FreshMachine({});
  const fuzzing::RunScope scope;
  ScriptState& s = Script();
  // Exactly as long as the script: a read past it is an AddressSanitizer report.
  s.buffer = length ? static_cast<uint8_t*>(platform::HeapAlloc(length)) : nullptr;
  if (length) std::memcpy(s.buffer, data + 2, length);
  s.length = static_cast<int32_t>(length);
  s.cursor = 1;

  fuzzing::RunGuarded([&] {
    ReadWholeScript(s.length);
    // Again from the fuzzed position, which may lie anywhere.
    SetScriptPos(start);
    ReadWholeScript(s.length);
  });
  ReleaseSection();
  return 0;
}
