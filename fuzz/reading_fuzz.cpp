// Reading-text blocks (R with its Q, q, I and S tasks) with the keys a pupil might type (the
// arrows, Space, Enter, Esc and the give-up dialog, F1), through a headless lesson.
#include "fuzz/lesson_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::RunLessonInput(data, size, "R");
  return 0;
}
