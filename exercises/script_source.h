// The lesson script as a line source for the rules of the exercises.
#pragma once
#include <string>

#include "lessondata/script_reader.h"
#include "rules/task_rules.h"

class ScriptSource : public task_rules::LineSource {
 public:
  bool AtEnd() const override { return AtScriptEnd(); }
  void Read(std::string& line) override { ReadScriptLine(line); }
};
