// Program start and end. Every program's main hands its body to RunProgram, which
// reads the front-end options, starts the front end, runs the body and gives the
// terminal or window back however the body ends.
#pragma once
#include <string>

namespace platform {

// Thrown by Halt; caught only by RunProgram.
struct HaltRequest {
  int code;
  std::string stderrText;  // written to standard error after the front end is gone
};

[[noreturn]] void Halt(int code);
[[noreturn]] void HaltWithMessage(int code, const std::string& stderrText);
// The run-time error report of an I/O error: "Runtime error N", exit status N;
// with a reason, its line follows on standard error.
[[noreturn]] void RunTimeError(int dosCode);
[[noreturn]] void RunTimeError(int dosCode, const std::string& reason);
// A fatal stop: the screen shows what the program showed; standard error gets
// one plain line "PROGRAM: REASON" (what failed, on which file, what to do).
[[noreturn]] void HaltWithReason(int code, const std::string& reason);

struct ProgramInfo {
  const char* name;       // "tutor", "keyletters", "keysigns"
  const char* summary;    // one line for --help
  const char* summaryRu;  // the same line in Russian (UTF-8)
  // Runs after the options and the settings are read, before the front end
  // takes the terminal or opens the window (standard error is still plain).
  void (*beforeFrontEnd)() = nullptr;
  // Brings the program's state to its start; ResetMachine when none is given.
  void (*reset)() = nullptr;
  // Makes the stand-in tables of the program's fonts known before the front end
  // starts (platform::AnnounceStandIns), so that a display can check them.
  void (*announceFonts)() = nullptr;
  // The program reads a course: it takes --data and --results, and --keys names
  // the key table it reads (the others edit theirs).
  bool readsCourse = false;
  // The window's title: the program's name in Russian (UTF-8); `name` when none.
  const char* titleRu = nullptr;
};

// The virtual PC as at power-on: video, keyboard, text output and the heap.
void ResetMachine();

int RunProgram(int argc, char** argv, const ProgramInfo& info, void (*body)());

// Is the program running under the headless front end (tests, scripts)?
bool Headless();

// Is the user's locale Russian (LC_ALL, else LC_MESSAGES, else LANG)? The
// command-line texts follow it.
bool RussianLocale();

}  // namespace platform
