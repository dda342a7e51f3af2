// The signals of a terminal program: whatever ends the process gives the
// terminal back first (the user's settings, the normal screen, a visible
// cursor); Ctrl+Z gives it back and takes it again on fg; a resize or a resume
// wakes the front end's wait. Signals the parent set to be ignored (nohup)
// stay ignored, and handlers that were there before ours still run.
#pragma once
#include <termios.h>

#include <string>

namespace platform::terminal {

// Installs the handlers. `saved` is the user's settings, given back by every
// way out. Call before ncurses starts, so that it leaves these signals to us.
void InstallSignalHandlers(const termios& saved);
// Puts back the dispositions that were there before InstallSignalHandlers.
void RemoveSignalHandlers();

// What the handlers write: `leave` gives the terminal back, `enter` takes it
// over again after a resume; `ours` is the settings the program runs with.
void SetTerminalModes(const termios& ours, const std::string& leave, const std::string& enter);
// Whether the terminal is in our modes now (what the handlers look at).
void SetTerminalTaken(bool taken);
bool TerminalTaken();
// The settings the program runs with (as last given to SetTerminalModes).
const termios& OurTerminalModes();
// The enter sequence, for the first take-over.
const std::string& EnterSequence();

// A descriptor that becomes readable when a handler wants the front end to
// look at TakeResized / TakeResumed; -1 when no pipe could be made.
int SignalWakeFd();
void DrainSignalWake();
// Each is true once after its event (a resize; a resume or a handler that
// gave the terminal back and took it again): the screen must be drawn afresh.
bool TakeResized();
bool TakeResumed();

}  // namespace platform::terminal
