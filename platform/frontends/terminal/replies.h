// Asking the terminal about itself: a batch of queries ending in a primary
// device attributes request (CSI c), which every terminal answers and answers
// last, so the wait ends as soon as the terminal has said all it will say.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace platform::terminal {

struct TerminalReplies {
  std::vector<int> cursorColumns;  // each cursor position report, in order
  bool kittyKeyboard = false;      // CSI ? flags u came: the kitty keyboard protocol
  int kittyFlags = 0;              // the flags it reported
  bool attributes = false;         // the device attributes answer came
};

// Writes all `n` bytes to `fd`, waiting out a full non-blocking terminal and
// giving up when the terminal is gone. Only async-signal-safe calls: the signal
// handlers use it to give the terminal back.
void WriteAll(int fd, const char* p, size_t n);

// Writes `query` (which ends in CSI c) to `outFd` and reads the answers from
// `inFd` until the device attributes answer or `timeoutMs` have passed. Other
// bytes (keys typed meanwhile) are dropped.
TerminalReplies AskTerminal(int inFd, int outFd, const std::string& query, int timeoutMs);

}  // namespace platform::terminal
