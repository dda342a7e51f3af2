// The lesson script: the decoded text of one section, CR LF lines, directive
// lines "@" + letter. One section is held at a time.
#pragma once
#include <cstdint>
#include <string>

struct ScriptState {
  uint8_t* buffer = nullptr;  // the lesson buffer, bytes 1..length (buffer[0] is byte 1)
  int32_t length = 0;
  // 1-based position of the next byte. Kept wider than the 16-bit positions the
  // interface hands out: after the last line of a 32767-byte script the cursor
  // stands a few bytes beyond it, and it must still compare as "beyond".
  int32_t cursor = 1;
};

constexpr int32_t kMaxScriptLength = 32767;

ScriptState& Script();
void ResetScriptState();

void ReadScriptLine(std::string& line);
bool AtScriptEnd();
char NextDirective();
int16_t GetScriptPos();
void SetScriptPos(int16_t pos);
void ReleaseSection();
// The authors' raw view, shown at the end of a section load while Scroll Lock is on.
void ShowScriptDump();
