// Bodies of the W directive with the keys a pupil might type (letters, join keys, Esc and
// the give-up dialog, F1 and the results log, the editor keys), through a headless lesson.
#include "fuzz/lesson_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::RunLessonInput(data, size, "W");
  return 0;
}
