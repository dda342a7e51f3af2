// The key table loader and its contents through a whole headless run of the
// tutor: the input is russ_key.tab as it lies beside the program (any length,
// any bytes), then (after the key marker) the keys the pupil presses from the
// title on: the name, the class, the menu and a lesson of letters and signs,
// every letter looked up in that table.
#include <string>

#include "fuzz/fuzz_machine.h"
#include "platform/cp866.h"
#include "shell/lesson_state.h"
#include "shell/system_reset.h"

namespace {

void WriteCourse() {
  const std::string menu = "[M0]\r\nКласс.\r\n$.\r\nБуквы.0\r\nЗнаки.{signs}\r\n#\r\n";
  const std::string letters =
      "@H\r\nБуквы\r\n@W\r\nВставь буквы.\r\n$\r\nК<О>РОВА  М<О>ЛОКО\r\n<НЕ|>БЫЛ  "
      "ПОЛ<~>ЯБЛОКА\r\n#\r\n";
  const std::string signs =
      "@H\r\nЗнаки\r\n@D\r\nРасставь знаки.\r\n$\r\nМама<,> папа<,> я.\r\n#\r\n";
  std::string letters866, signs866, menu866;
  platform::Utf8ToCp866(letters, letters866);
  platform::Utf8ToCp866(signs, signs866);
  const std::string first = fuzzing::SectionBytes(letters866);
  std::string menuText = menu;
  menuText.replace(menuText.find("{signs}"), 7, std::to_string(first.size()));
  platform::Utf8ToCp866(menuText, menu866);
  for (const char* cls : {"5", "6", "7", "8", "9"}) {
    fuzzing::WriteWorkFile(std::string(cls) + "00.ovl", fuzzing::SectionBytes(menu866));
    fuzzing::WriteWorkFile(std::string(cls) + "00.cod", first + fuzzing::SectionBytes(signs866));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool course = (WriteCourse(), true);
  (void)course;
  const fuzzing::SplitInput in = fuzzing::Split(data, size);
  fuzzing::FreshMachine(fuzzing::KeysFor(in.keys));
  const fuzzing::RunScope scope;
  fuzzing::WriteWorkFile("russ_key.tab", in.data);
  const int status = fuzzing::RunGuarded([] { TutorMain(); });
  fuzzing::FuzzCheck(status != 2, "the course files did not open");
  return 0;
}
