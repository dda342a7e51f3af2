// A shared library a front end opens only when it starts (the terminal's
// ncursesw, the window's SDL2), so that runs without that front end never map
// it. Each front end lists the names it calls; Load finds them all or none.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

// A name to find and the pointer that receives it.
struct RuntimeSymbol {
  const char* name;
  void** slot;
};

class RuntimeLibrary {
 public:
  // `title` names the library in messages; `files` are tried in order.
  RuntimeLibrary(const char* title, std::initializer_list<const char*> files)
      : title_(title), files_(files) {}

  // Opens the library and fills every slot; once loaded it stays. False, with
  // the reason, when no file opens or one of the names is missing; a failure
  // is kept, so a later call gives the same reason without trying again.
  bool Load(std::initializer_list<RuntimeSymbol> symbols, std::string& error);

 private:
  const char* title_;
  std::vector<const char*> files_;
  void* handle_ = nullptr;
  std::string failure_;
};

}  // namespace platform
