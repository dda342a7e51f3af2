// The headless key-script parser on any text: it either refuses with a message
// that starts with the line number, or gives lines whose numbers rise (a raw
// key:SS:AA may be any pair of bytes, even 00:00, so keys themselves are free).
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "platform/frontends/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::ScriptLine> lines;
  std::string error;
  if (!platform::ParseKeyScript(text, lines, error)) {
    fuzzing::FuzzCheck(!error.empty() && error[0] >= '0' && error[0] <= '9',
                       "a refusal without its line number");
    return 0;
  }
  int previous = 0;
  for (const platform::ScriptLine& line : lines) {
    fuzzing::FuzzCheck(line.lineNumber > previous, "line numbers do not rise");
    previous = line.lineNumber;
    fuzzing::FuzzCheck(line.waitMs >= -1, "a negative wait");
    if (line.kind != platform::ScriptLine::Burst)
      fuzzing::FuzzCheck(line.keys.empty(), "a Scroll Lock line with keys");
  }
  // The same text parses the same way twice.
  std::vector<platform::ScriptLine> again;
  fuzzing::FuzzCheck(platform::ParseKeyScript(text, again, error) && again.size() == lines.size(),
                     "the parser is not deterministic");
  return 0;
}
