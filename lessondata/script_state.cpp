#include "lessondata/script_reader.h"

namespace {
ScriptState scriptState;
}

ScriptState& Script() {
  return scriptState;
}
void ResetScriptState() {
  scriptState = ScriptState{};
}
