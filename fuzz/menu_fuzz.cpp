// The menu parser and the menu walk: the input is the menu section's text, then
// (after the key marker) the keys the pupil types in the tree. The text goes into
// a menu file that LoadMenuTree reads like any other. The walk must end with the
// back value or a lesson offset of 0 to 99999, with every box it opened closed
// and the menu texts freed; running out of keys ends the run like the headless
// front end does.
#include <cstring>
#include <optional>

#include "fuzz/fuzz_machine.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "platform/dosmem.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_state.h"
#include "shell/menu_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzing::SplitInput in = fuzzing::Split(data, size);
  if (in.data.size() > static_cast<size_t>(kMaxScriptLength)) return 0;
  // The first key byte, when odd, reopens the tree along the remembered path.
  const bool reopen = !in.keys.empty() && (in.keys[0] & 1);
  fuzzing::FreshMachine(fuzzing::KeysFor(in.keys.empty() ? in.keys : in.keys.substr(1)));
  const fuzzing::RunScope scope;
  fuzzing::WriteWorkFile("900.ovl", fuzzing::SectionBytes(in.data));
  Lesson().menuFileName = "900.ovl";
  for (int16_t& c : Lesson().menuCursor) c = 4;
  ResetMenuValues();
  Session().giveUpLock = true;

  const platform::HeapMark mark = platform::HeapGetMark();
  const int16_t depth = Screen().depth;
  int32_t result = 0;
  std::optional<platform::HeapScope> texts;
  const int status = fuzzing::RunGuarded([&] {
    texts.emplace(LoadMenuTree());
    fuzzing::FuzzCheck(Script().buffer == nullptr, "the menu section was not released");
    for (const Menu& m : Menus().menus) {
      fuzzing::FuzzCheck(m.count >= 0 && m.count <= kMenuLines, "a menu with too many lines");
      for (int j = 1; j <= m.count; ++j)
        fuzzing::FuzzCheck(m.lines[j].text.size() <= 100, "a menu text longer than 100");
    }
    if (reopen)
      for (int i = 0; i < 3; ++i) StuffKey(0, 0x4D);
    result = WalkMenuTree();
  });
  if (status != -1) return 0;  // out of keys inside the tree
  fuzzing::FuzzCheck(result == kBackValue || (result >= 0 && result <= 99999),
                     "the walk returned neither the back value nor a lesson offset");
  fuzzing::FuzzCheck(Screen().depth == depth, "the walk left boxes open");
  FreeMenuTexts(std::move(*texts));
  fuzzing::FuzzCheck(platform::HeapGetMark() == mark, "menu texts outlived the walk");
  return 0;
}
