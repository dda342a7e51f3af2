// Small text helpers shared by the parts of `lessonc check`.
#pragma once
#include <string>

#include "platform/cp866.h"

namespace lessonc {

inline std::string N(long long v) {
  return std::to_string(v);
}
// A CP866 text of the sources as UTF-8, for the messages.
inline std::string U(const std::string& cp866) {
  return platform::Cp866ToUtf8(cp866);
}
inline bool StartsWith(const std::string& s, char c) {
  return !s.empty() && s[0] == c;
}

}  // namespace lessonc
