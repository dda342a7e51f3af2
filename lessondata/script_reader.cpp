#include "lessondata/script_reader.h"

#include "lessondata/section_loader.h"
#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosmem.h"
#include "platform/program.h"

using namespace platform::literals;

namespace {
constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr size_t kMaxLine = 255;
}  // namespace

void ReadScriptLine(std::string& line) {
  ScriptState& s = Script();
  line.clear();
  // A position set before the first byte reads from the first byte.
  int32_t cur = s.cursor < 1 ? 1 : s.cursor;
  const int32_t len = s.buffer ? s.length : 0;
  while (cur <= len) {
    const uint8_t b = s.buffer[cur - 1];
    // A CR in the last byte has nothing after it and is an ordinary character.
    if (b == kCR && cur < len && s.buffer[cur] == kLF) break;
    if (line.size() < kMaxLine) line.push_back(static_cast<char>(b));
    ++cur;
  }
  s.cursor = cur + 2;
}

bool AtScriptEnd() {
  const ScriptState& s = Script();
  return s.cursor > (s.buffer ? s.length : 0);
}

char NextDirective() {
  if (AtScriptEnd()) return '#';
  std::string line;
  do {
    ReadScriptLine(line);
  } while (!(!line.empty() && line[0] == '@') && !AtScriptEnd());
  // A directive line that is the script's last line is dropped with the rest.
  if (AtScriptEnd()) return '#';
  if (line.size() == 1) {
    platform::CrtWrite('\a');
    platform::CrtWrite("Bad data (@-error)"_866);
    platform::HaltWithReason(1, "bad data in " + SectionPath() +
                                    ": a line holds '@' and no directive letter; fix the lesson "
                                    "source and build the course again");
  }
  return line[1];
}

int16_t GetScriptPos() {
  const int32_t c = Script().cursor;
  return static_cast<int16_t>(c > kMaxScriptLength ? kMaxScriptLength : c);
}

void SetScriptPos(int16_t pos) {
  Script().cursor = pos;
}

void ReleaseSection() {
  ScriptState& s = Script();
  platform::HeapFree(s.buffer);
  s.buffer = nullptr;
  s.length = 0;
  s.cursor = 1;
}

void ShowScriptDump() {
  const ScriptState& s = Script();
  platform::ClrScr();
  for (int32_t i = 0; i < s.length && s.buffer; ++i) {
    platform::CrtWrite(static_cast<char>(s.buffer[i]));
    platform::Delay(2);
  }
  platform::CrtReadLn();
}
