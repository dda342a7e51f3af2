// Every piece of state of the system back to what a program starts with. The
// program start, the tests and the fuzz drivers all reset through this one call,
// so that a new piece of state is reset everywhere once it is listed here.
#pragma once

// The virtual PC (video, keyboard, text output, heap) and the state of every
// folder: session, screen, keyboard, lesson script and loader, scores, reading
// text, lesson shell, menu tree, results log and viewer; then the tutor's global
// keys are handed to the key reader again. The random generator and the front
// end are left as they are.
void ResetSystem();
