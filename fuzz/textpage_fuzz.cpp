// Text pages (T) with the keys a pupil might type (Enter, Esc and the give-up dialog, F1 and
// the results log), through a headless lesson.
#include "fuzz/lesson_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::RunLessonInput(data, size, "T");
  return 0;
}
