#include "platform/frontends/runtime_library.h"

#include <dlfcn.h>

namespace platform {

bool RuntimeLibrary::Load(std::initializer_list<RuntimeSymbol> symbols, std::string& error) {
  if (handle_) return true;
  if (failure_.empty()) {
    void* lib = nullptr;
    for (const char* file : files_)
      if ((lib = ::dlopen(file, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (!lib) {
      const char* why = ::dlerror();
      failure_ = std::string(title_) + " is not installed (" + (why ? why : files_.front()) + ")";
    } else {
      std::string missing;
      for (const RuntimeSymbol& s : symbols) {
        *s.slot = ::dlsym(lib, s.name);
        if (!*s.slot) missing += (missing.empty() ? "" : ", ") + std::string(s.name);
      }
      if (missing.empty()) {
        handle_ = lib;
        return true;
      }
      for (const RuntimeSymbol& s : symbols) *s.slot = nullptr;
      ::dlclose(lib);
      failure_ = std::string("the ") + title_ + " library is too old (it lacks " + missing + ")";
    }
  }
  error = failure_;
  return false;
}

}  // namespace platform
