// Stand-ins for the front ends that this build leaves out.
#include "platform/frontend.h"

namespace platform {

#ifndef TUTOR_HAVE_TERMINAL
std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(const FrontEndOptions&, std::string& error) {
  error = "the terminal front end is not built in";
  return nullptr;
}
bool TerminalFrontEndAvailable() {
  return false;
}
#endif

#ifndef TUTOR_HAVE_WINDOW
std::unique_ptr<FrontEnd> MakeWindowFrontEnd(const FrontEndOptions&, std::string& error) {
  error = "the window front end is not built in";
  return nullptr;
}
bool WindowFrontEndAvailable() {
  return false;
}
#endif

}  // namespace platform
