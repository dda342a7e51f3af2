// How every exercise refuses a lesson body it cannot lay out (too many answers,
// lines or places, or a box that leaves the 80x25 screen): instead of the task a
// small box says that it does not fit, and the pupil confirms with Enter. The
// caller leaves the script after the body and counts nothing, so the lesson goes
// on with the next directive.
#pragma once
#include "rules/task_rules.h"

// Shows the notice over the current screen and waits for Enter under the give-up
// lock (a refused task cannot be given up); the screen is then as it was.
void ShowDoesNotFitNotice();
// The same for a body that has nothing to ask or show (no answers, no words to
// mark, no line for a page): the notice then says that the task is empty.
void ShowEmptyTaskNotice();
// The notice of a refusal: the empty task's for Refusal::Empty, else the one that
// says the task does not fit.
void ShowRefusalNotice(task_rules::Refusal refusal);
