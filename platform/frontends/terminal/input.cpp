#include "platform/frontends/terminal/input.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "platform/bioskey.h"
#include "platform/frontends/terminal/curses_api.h"
#include "platform/frontends/terminal/kitty.h"
#include "platform/frontends/terminal/signals.h"

namespace platform::terminal {

int KeyInput::PendingTimeoutMs(uint64_t nowUs) const {
  if (pending_.empty()) return -1;
  const uint64_t waited = (nowUs - pendingSinceUs_) / 1000;
  return waited >= static_cast<uint64_t>(escDelayMs_) ? 0 : escDelayMs_ - static_cast<int>(waited);
}

int KeyInput::Read(uint64_t nowUs) {
  return kitty_ ? ReadKitty(nowUs) : ReadCurses();
}

void KeyInput::WaitEnded(uint64_t nowUs) {
  if (PendingTimeoutMs(nowUs) == 0) DecodeKitty(true);
}

void KeyInput::Deliver(KeyMeaning meaning, const BiosKey& key) {
  switch (meaning) {
    case KeyMeaning::Key:
      if (kitty_ && SendSignalOfKey(key)) break;
      if (!BiosTypeKey(key.scan, key.ascii, key.shift) && full_) full_();
      break;
    case KeyMeaning::ScrollLock:
      Keyboard().shiftFlags ^= kScrollLock;
      break;
    case KeyMeaning::None:
      break;
  }
}

int KeyInput::ReadKitty(uint64_t nowUs) {
  char buf[4096];
  ssize_t k;
  do {
    k = ::read(STDIN_FILENO, buf, sizeof buf);
  } while (k < 0 && errno == EINTR);
  if (k <= 0) return 0;
  pending_.append(buf, static_cast<size_t>(k));
  pendingSinceUs_ = nowUs;
  DecodeKitty(false);
  return static_cast<int>(k);
}

// Decodes the keys that have fully come; with `final` also what is left.
void KeyInput::DecodeKitty(bool final) {
  size_t pos = 0;
  const std::string_view in = pending_;
  while (pos < in.size()) {
    KeyMeaning meaning;
    BiosKey key;
    const size_t used = DecodeKittyInput(in.substr(pos), final, meaning, key);
    if (used == 0) break;
    pos += used;
    Deliver(meaning, key);
  }
  pending_.erase(0, pos);
}

int KeyInput::ReadCurses() {
  int got = 0;
  curses::wtimeout(*curses::stdscr, 0);
  for (;;) {
    wint_t wch = 0;
    const int rc = curses::wget_wch(*curses::stdscr, &wch);
    if (rc == ERR) break;
    ++got;
    const bool code = rc == KEY_CODE_YES;
    BiosKey key;
    Deliver(DecodeKey(code, static_cast<uint32_t>(wch),
                      code ? curses::keyname(static_cast<int>(wch)) : nullptr, key),
            key);
  }
  return got;
}

bool SendSignalOfKey(const BiosKey& key) {
  const termios& modes = OurTerminalModes();
  if (!(modes.c_lflag & ISIG) || key.ascii == 0 || key.ascii >= 0x20) return false;
  if (key.scan == 0x1C || key.scan == 0x0F || key.scan == 0x01 || key.scan == 0x0E)
    return false;  // Enter, Tab, Esc, Backspace
  const struct {
    int cc, signal;
  } kSignals[] = {{VINTR, SIGINT}, {VQUIT, SIGQUIT}, {VSUSP, SIGTSTP}};
  for (const auto& s : kSignals) {
    if (modes.c_cc[s.cc] != _POSIX_VDISABLE && modes.c_cc[s.cc] == key.ascii) {
      ::kill(0, s.signal);
      return true;
    }
  }
  return false;
}

}  // namespace platform::terminal
