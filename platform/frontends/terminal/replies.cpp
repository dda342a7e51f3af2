#include "platform/frontends/terminal/replies.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace platform::terminal {

namespace {
uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pf{fd, POLLOUT, 0};
        ::poll(&pf, 1, 100);
        continue;
      }
      return;
    }
    p += k;
    n -= static_cast<size_t>(k);
  }
}

TerminalReplies AskTerminal(int inFd, int outFd, const std::string& query, int timeoutMs) {
  TerminalReplies r;
  WriteAll(outFd, query.data(), query.size());
  std::string in;
  const uint64_t until = SteadyMs() + static_cast<uint64_t>(timeoutMs);
  while (!r.attributes) {
    const uint64_t now = SteadyMs();
    if (now >= until) break;
    pollfd pf{inFd, POLLIN, 0};
    const int n = ::poll(&pf, 1, static_cast<int>(until - now));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    char buf[4096];
    const ssize_t k = ::read(inFd, buf, sizeof buf);
    if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (k <= 0) break;
    in.append(buf, static_cast<size_t>(k));
    size_t pos;
    while ((pos = in.find("\x1b[")) != std::string::npos) {
      size_t end = pos + 2;
      while (end < in.size() &&
             ((in[end] >= '0' && in[end] <= '9') || in[end] == ';' || in[end] == '?'))
        ++end;
      if (end >= in.size()) break;  // the rest has not come yet
      const std::string body = in.substr(pos + 2, end - pos - 2);
      const char fin = in[end];
      if (fin == 'R') {
        const size_t semi = body.find(';');
        r.cursorColumns.push_back(semi == std::string::npos ? 0
                                                            : std::atoi(body.c_str() + semi + 1));
      } else if (fin == 'u' && !body.empty() && body[0] == '?') {
        r.kittyKeyboard = true;
        r.kittyFlags = std::atoi(body.c_str() + 1);
      } else if (fin == 'c') {
        r.attributes = true;
      }
      in.erase(0, end + 1);
    }
  }
  return r;
}

}  // namespace platform::terminal
