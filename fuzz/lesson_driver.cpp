#include "fuzz/lesson_driver.h"

#include <string>

#include "fuzz/fuzz_machine.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "lessondata/section_loader.h"
#include "platform/dosmem.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_state.h"
#include "shell/results_rows.h"

namespace fuzzing {

void PlaceLesson(std::string_view script) {
  WriteWorkFile("500.cod", SectionBytes(script));
  LessonState& ls = Lesson();
  ls.lessonFileName = "500.cod";
  ls.lessonOffset = 0;
  Session().taskPrefix.clear();
  Session().taskIndent.clear();
}

void RunLessonInput(const uint8_t* data, size_t size, std::string_view letters) {
  if (size < 1 || letters.empty()) return;
  const char letter = letters[data[0] % letters.size()];
  const SplitInput in = Split(data + 1, size - 1);
  std::string script = "@H\r\nFuzz lesson\r\n@";
  script += letter;
  script += "\r\n";
  script.append(in.data);
  if (script.size() > static_cast<size_t>(kMaxScriptLength)) return;

  FreshMachine(KeysFor(in.keys));
  const RunScope scope;
  PlaceLesson(script);

  const int16_t depth = Screen().depth;
  const int status = RunGuarded([] { RunLesson(); });
  FuzzCheck(status != 2, "the lesson file did not open");  // the run-time error "file not found"
  if (status != -1) return;  // out of keys, or a fatal stop on bad data
  FuzzCheck(Screen().depth == depth, "the lesson left a saved screen behind");
  FuzzCheck(Script().buffer == nullptr, "the lesson buffer outlived the lesson");
  // The one title pending since @H gives one row (two when it wraps); an I
  // task logs the part before it, and nothing is ever lost from the log.
  FuzzCheck(!Results().rows.empty(), "the lesson logged no row");
}

}  // namespace fuzzing
