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
// The run-time error report of an I/O error: "Runtime error N", exit status N.
[[noreturn]] void RunTimeError(int dosCode);

struct ProgramInfo {
  const char* name;     // "tutor", "keyletters", "keysigns"
  const char* summary;  // one line for --help
};

int RunProgram(int argc, char** argv, const ProgramInfo& info, void (*body)());

// Is the program running under the headless front end (tests, scripts)?
bool Headless();

}  // namespace platform
