// The lesson script as a line source for the rules of the exercises.
#pragma once
#include <string>

#include "rules/task_rules.h"
#include "lessondata/script_reader.h"

class ScriptSource : public task_rules::LineSource {
 public:
  bool AtEnd() const override { return AtScriptEnd(); }
  void Read(std::string& line) override { ReadScriptLine(line); }
};
