// One lesson of a single task, run the way the main loop runs it: the lesson file
// is written beside the program, loaded through LoadSection (so that `I` can
// read it again), and the directive loop dispatches to the exercise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzing {

// The input: a selector byte (which of `letters` heads the body), the body, then
// after the key marker the keys the pupil types. A halt is a normal end of the
// run (out of keys, bad data); returning from the lesson must leave no saved
// screen behind and the results log intact.
void RunLessonInput(const uint8_t* data, size_t size, std::string_view letters);

// Writes `script` as the lesson file beside the program and points the lesson
// state at its start, with no task prefix or indent: RunLesson then runs it.
// Call it on a fresh machine, inside its RunScope.
void PlaceLesson(std::string_view script);

}  // namespace fuzzing
