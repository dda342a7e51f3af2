#include "shell/lesson_state.h"

namespace {
LessonState lessonState;
}

LessonState& Lesson() {
  return lessonState;
}
void ResetLessonState() {
  lessonState = LessonState{};
}
