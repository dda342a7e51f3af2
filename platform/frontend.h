// The narrow interface between the virtual PC and whatever shows it. Only the
// platform and the front ends include this header; system code never does.
// The platform calls the front end only where a real PC would make the program
// wait: a blocking key read on an empty buffer, a wait for a key, a delay, and
// (cheaply) a test whether a key is waiting.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual void Start() {}
  virtual void Stop() {}  // gives the terminal or window back; may be called twice
  // The program blocks with an empty BIOS buffer. Return once a key is in it.
  virtual void WaitForInput() = 0;
  // The program waits `ms` milliseconds; keys typed meanwhile go into the buffer.
  virtual void Delay(unsigned ms) = 0;
  // The program tests whether a key is waiting; never blocks.
  virtual void Poll() {}
  virtual uint64_t NowMs() = 0;
  virtual void Tone(unsigned /*hz*/) {}
  virtual void Silence() {}
  virtual void Bell() {}
  // The program is ending with this exit status (after the body returned or halted).
  virtual void ProgramEnding(int /*code*/) {}
};

FrontEnd& ActiveFrontEnd();
void SetActiveFrontEnd(std::unique_ptr<FrontEnd> fe);

struct FrontEndOptions {
  std::string programName;  // what the program calls itself; the window's title
  std::string keyScript;    // --headless KEYFILE
  std::string snapshotDir;  // --snapshots DIR
  bool pictures = false;    // --pictures: a PNG of every snapshot too
  bool haveSeed = false;
  uint64_t seed = 0;
  std::string windowTitle;    // the program's name in Russian
  bool highContrast = false;  // --contrast: the high-contrast colours
  bool squarePixels = false;  // --aspect square; 4:3 (the original display's shape) otherwise
};

std::unique_ptr<FrontEnd> MakeHeadlessFrontEnd(const FrontEndOptions& opt, std::string& error);
// Provided by the terminal and window front ends when they are built; nullptr otherwise.
std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(const FrontEndOptions& opt, std::string& error);
std::unique_ptr<FrontEnd> MakeWindowFrontEnd(const FrontEndOptions& opt, std::string& error);
bool WindowFrontEndAvailable();  // built in and a display is there
bool TerminalFrontEndAvailable();

}  // namespace platform
