// The terminal front end: the machine's screen in the terminal the program was
// started from, the terminal's keys as BIOS keys. ncursesw sets the terminal's
// modes and decodes the keys; the screen is written by our own painter, which
// knows the palette, the fonts and what the terminal already shows.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/frontend.h"
#include "platform/frontends/terminal/keys.h"
#include "platform/frontends/terminal/painter.h"
#include "platform/glyphs.h"
#include "platform/program.h"
#include "platform/textmode.h"

namespace platform {

namespace {

// --- What the signal handlers need ------------------------------------------
// Plain data only: the handlers give the terminal back with write() and
// tcsetattr(), which are safe there.
struct SignalState {
  volatile sig_atomic_t active = 0;  // the terminal is in our modes
  termios saved{};                   // the user's settings
  termios ours{};
  char leave[512] = {};  // bytes that give the terminal back
  size_t leaveLen = 0;
  char enter[512] = {};  // bytes that take it over again after a resume
  size_t enterLen = 0;
  int wakeRead = -1, wakeWrite = -1;
  volatile sig_atomic_t resized = 0, resumed = 0;
};
SignalState sig;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pf{fd, POLLOUT, 0};
        ::poll(&pf, 1, 100);
        continue;
      }
      return;  // the terminal is gone
    }
    p += k;
    n -= static_cast<size_t>(k);
  }
}

void Wake() {
  if (sig.wakeWrite >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t k = ::write(sig.wakeWrite, &c, 1);
  }
}

void GiveBack() {
  if (!sig.active) return;
  sig.active = 0;
  WriteAll(STDOUT_FILENO, sig.leave, sig.leaveLen);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &sig.saved);
}

void TakeOver() {
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &sig.ours);
  WriteAll(STDOUT_FILENO, sig.enter, sig.enterLen);
  sig.active = 1;
}

// Ctrl+C, kill, hang-up and crashes: the terminal back first, then the signal
// does what it always does (the handler was reset when it ran).
void OnFatal(int s) {
  const int e = errno;
  GiveBack();
  ::raise(s);
  errno = e;
}

void OnSuspend(int) {
  const int e = errno;
  const bool was = sig.active;
  GiveBack();
  std::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);  // stops here until the shell continues us
  struct sigaction sa{};
  sa.sa_handler = OnSuspend;
  sa.sa_flags = SA_NODEFER;
  ::sigaction(SIGTSTP, &sa, nullptr);
  if (was) {
    TakeOver();
    sig.resumed = 1;
    Wake();
  }
  errno = e;
}

void OnContinue(int) {
  // Also after a SIGSTOP, which cannot be caught: the shell may have drawn
  // over us meanwhile.
  sig.resumed = 1;
  Wake();
}

void OnResize(int) {
  sig.resized = 1;
  Wake();
}

void InstallHandlers() {
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnFatal;
  sa.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int s : kFatalSignals) ::sigaction(s, &sa, nullptr);
  sa.sa_handler = OnSuspend;
  sa.sa_flags = SA_NODEFER;
  ::sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = OnContinue;
  sa.sa_flags = 0;  // no SA_RESTART: the wait must wake up
  ::sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = OnResize;
  ::sigaction(SIGWINCH, &sa, nullptr);
}

void RemoveHandlers() {
  for (int s : kFatalSignals) std::signal(s, SIG_DFL);
  std::signal(SIGTSTP, SIG_DFL);
  std::signal(SIGCONT, SIG_DFL);
  std::signal(SIGWINCH, SIG_DFL);
}

std::string Cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

bool UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  // The screen goes out as UTF-8 whatever the locale says; ncursesw only needs
  // a UTF-8 locale to decode what comes back.
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr &&
         std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

uint64_t SteadyUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

class TerminalFrontEnd : public FrontEnd {
 public:
  explicit TerminalFrontEnd(terminal::ColorMode mode) : painter_(mode), startUs_(SteadyUs()) {}
  ~TerminalFrontEnd() override { Stop(); }

  void Start() override {
    if (::pipe(wake_) == 0) {
      for (int fd : wake_) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      sig.wakeRead = wake_[0];
      sig.wakeWrite = wake_[1];
    }
    ::tcgetattr(STDIN_FILENO, &sig.saved);
    // Ours before ncurses starts, so that it leaves these signals to us.
    InstallHandlers();
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) {
      RemoveHandlers();
      HaltWithMessage(2, "cannot use this terminal (TERM=" +
                             std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ")\n");
    }
    started_ = true;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    const char* delay = std::getenv("ESCDELAY");
    set_escdelay(delay && *delay ? std::atoi(delay) : 40);
    // Ctrl+S and Ctrl+Q are keys here (Ctrl+S is Scroll Lock), not flow control;
    // Ctrl+V and Ctrl+O are keys too.
    termios t{};
    ::tcgetattr(STDIN_FILENO, &t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
    def_prog_mode();
    sig.ours = t;

    painter_.SetCursorShapes(!Cap("Ss").empty());
    const std::string leave = painter_.ResetSequence() + Cap("rmkx") + Cap("rmcup");
    const std::string enter = Cap("smcup") + Cap("smkx") + "\x1b[?7l\x1b[?25l";
    sig.leaveLen = std::min(leave.size(), sizeof sig.leave);
    std::memcpy(sig.leave, leave.data(), sig.leaveLen);
    sig.enterLen = std::min(enter.size(), sizeof sig.enter);
    std::memcpy(sig.enter, enter.data(), sig.enterLen);

    refresh();  // ncurses clears the screen once; after that it never draws
    WriteAll(STDOUT_FILENO, sig.enter, sig.enterLen);
    sig.active = 1;
    CheckWidths();
    ReadSize();
    painter_.Invalidate();
  }

  void Stop() override {
    if (!started_) return;
    started_ = false;
    const std::string reset = painter_.ResetSequence();
    if (sig.active) WriteAll(STDOUT_FILENO, reset.data(), reset.size());
    sig.active = 0;
    endwin();
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &sig.saved);
    RemoveHandlers();
    delscreen(screen_);
    screen_ = nullptr;
    for (int& fd : wake_)
      if (fd >= 0) ::close(fd), fd = -1;
    sig.wakeRead = sig.wakeWrite = -1;
    // A fatal stop leaves its message on the program's screen, which went away
    // with the terminal's alternate screen: show it in the normal one.
    if (exitCode_ != 0 && !finalRows_.empty()) {
      std::fputs(finalRows_.c_str(), stdout);
      std::fflush(stdout);
    }
  }

  void WaitForInput() override {
    while (BiosBufferEmpty()) {
      const int due = PresentIfDue();
      Pump(due);
    }
  }

  void Delay(unsigned ms) override {
    // Back-to-back delays (the 8000 one-millisecond waits of the title, the
    // steps of a chirp) keep to their sum: each ends where the last one ended,
    // not where it returned. Short ones sleep at least kNapUs at a time and the
    // next ones then return at once until the time has caught up; a key ends the
    // nap, so the program still sees it within its own delay.
    const uint64_t now = SteadyUs();
    const bool chained = lastDelayEndUs_ != 0 && now - lastDelayEndUs_ < kChainUs;
    const uint64_t target = (chained ? lastDelayEndUs_ : now) + uint64_t{ms} * 1000;
    lastDelayEndUs_ = target;
    if (target <= now) {
      Poll();
      return;
    }
    const uint64_t napEnd = std::max(target, now + kNapUs);
    const int keysBefore = BiosKeysWaiting();
    for (;;) {
      const int due = PresentIfDue();
      const uint64_t t = SteadyUs();
      const bool keyCame = BiosKeysWaiting() != keysBefore;
      if (t >= target && (t >= napEnd || keyCame)) break;
      const uint64_t until = keyCame ? target : napEnd;
      int wait = t >= until ? 0 : static_cast<int>((until - t + 999) / 1000);
      if (due >= 0 && due < wait) wait = due;
      Pump(wait);
    }
  }

  void Poll() override {
    const uint64_t now = SteadyUs();
    if (now - lastPollUs_ < 1000) return;  // a tight loop of key tests costs nothing
    lastPollUs_ = now;
    PresentIfDue();
    Pump(0);
  }

  uint64_t NowMs() override { return (SteadyUs() - startUs_) / 1000; }

  void Bell() override { Ring(); }

  // The chirps of the editors are 51 one-millisecond tones; a terminal has only
  // its bell, rung once per chirp.
  void Tone(unsigned) override {
    const uint64_t now = SteadyUs();
    if (now - lastToneUs_ > 150000) Ring();
    lastToneUs_ = now;
  }

  void ProgramEnding(int code) override {
    exitCode_ = code;
    finalRows_.clear();
    const GlyphSet set = CurrentGlyphSet();
    for (int r = 0; r < kRows; ++r) {
      std::string row;
      size_t keep = 0;
      for (int c = 0; c < kCols; ++c) {
        const char32_t g = GlyphFor(CellChar(r, c), set, CellInSecondFont(CellAttr(r, c), set));
        AppendUtf8(row, g);
        if (g != U' ' && g != 0xA0) keep = row.size();
      }
      if (keep > 0) finalRows_ += row.substr(0, keep) + "\n";
    }
  }

 private:
  void Ring() {
    const std::string ring = Cap("bel").empty() ? "\a" : Cap("bel");
    WriteAll(STDOUT_FILENO, ring.data(), ring.size());
  }

  // Shows the screen if it changed and the last update is 1/60 s old; gives
  // the milliseconds until it may, or -1 when nothing waits to be shown.
  int PresentIfDue() {
    TakeSignals();
    if (!Changed()) return -1;
    const uint64_t now = SteadyUs();
    if (lastPaintUs_ != 0 && now - lastPaintUs_ < kFrameUs)
      return static_cast<int>((kFrameUs - (now - lastPaintUs_) + 999) / 1000);
    out_.clear();
    painter_.Paint(out_);
    WriteAll(STDOUT_FILENO, out_.data(), out_.size());
    lastPaintUs_ = now;
    Remember();
    return -1;
  }

  bool Changed() const {
    const VideoState& v = Video();
    return forceRepaint_ || std::memcmp(lastText_, v.text, sizeof lastText_) != 0 ||
           v.cursorRow != lastCursorRow_ || v.cursorCol != lastCursorCol_ ||
           v.cursorStart != lastCursorStart_ || v.cursorEnd != lastCursorEnd_ ||
           v.fontGeneration != lastGeneration_ || v.blink != lastBlink_;
  }

  void Remember() {
    const VideoState& v = Video();
    std::memcpy(lastText_, v.text, sizeof lastText_);
    lastCursorRow_ = v.cursorRow;
    lastCursorCol_ = v.cursorCol;
    lastCursorStart_ = v.cursorStart;
    lastCursorEnd_ = v.cursorEnd;
    lastGeneration_ = v.fontGeneration;
    lastBlink_ = v.blink;
    forceRepaint_ = false;
  }

  void TakeSignals() {
    if (sig.resized) {
      sig.resized = 0;
      ReadSize();
      painter_.Invalidate();
      forceRepaint_ = true;
    }
    if (sig.resumed) {
      sig.resumed = 0;
      ReadSize();
      painter_.Invalidate();
      forceRepaint_ = true;
    }
  }

  void ReadSize() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      painter_.SetTerminalSize(ws.ws_row, ws.ws_col);
  }

  // Waits up to `timeoutMs` (-1: no limit) for a key, a resize or a resume, and
  // moves typed keys into the BIOS buffer.
  void Pump(int timeoutMs) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int n = ::poll(fds, wake_[0] >= 0 ? 2 : 1, timeoutMs);
    if (n <= 0) {
      TakeSignals();
      return;
    }
    if (fds[1].revents & POLLIN) {
      char buf[64];
      while (::read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    TakeSignals();
    if (fds[0].revents & POLLIN) {
      if (ReadKeys() == 0 && ++emptyReads_ > 100) TerminalGone();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      TerminalGone();
    }
  }

  [[noreturn]] void TerminalGone() {
    ::kill(::getpid(), SIGHUP);
    HaltWithMessage(129, "the terminal went away\n");
  }

  int ReadKeys() {
    int got = 0;
    wtimeout(stdscr, 0);
    for (;;) {
      wint_t wch = 0;
      const int rc = wget_wch(stdscr, &wch);
      if (rc == ERR) break;
      ++got;
      emptyReads_ = 0;
      const bool code = rc == KEY_CODE_YES;
      terminal::BiosKey key;
      switch (terminal::DecodeKey(code, static_cast<uint32_t>(wch),
                                  code ? keyname(static_cast<int>(wch)) : nullptr, key)) {
        case terminal::KeyMeaning::Key:
          if (!BiosTypeKey(key.scan, key.ascii, key.shift)) Ring();  // buffer full: the PC beeps
          break;
        case terminal::KeyMeaning::ScrollLock:
          Keyboard().shiftFlags ^= kScrollLock;
          break;
        case terminal::KeyMeaning::None:
          break;
      }
    }
    return got;
  }

  // Which stand-ins the terminal draws one column wide: the locale's width
  // table first, then, where the terminal reports cursor positions, the
  // terminal itself. Anything wider or narrower is replaced by a plainer one.
  void CheckWidths() {
    std::vector<char32_t> glyphs = StandInGlyphs();
    std::vector<bool> bad(glyphs.size(), false);
    for (size_t i = 0; i < glyphs.size(); ++i) bad[i] = ::wcwidth(static_cast<wchar_t>(glyphs[i])) != 1;
    std::string q;
    for (char32_t g : glyphs) {
      q += "\x1b[1;1H";
      AppendUtf8(q, g);
      q += "\x1b[6n";
    }
    q += "\x1b[c";  // the device attributes answer comes after every position report
    WriteAll(STDOUT_FILENO, q.data(), q.size());
    std::vector<int> cols;
    std::string in;
    bool done = false;
    const uint64_t until = SteadyUs() + 1000000;
    while (!done) {
      const uint64_t now = SteadyUs();
      if (now >= until) break;
      pollfd pf{STDIN_FILENO, POLLIN, 0};
      if (::poll(&pf, 1, static_cast<int>((until - now) / 1000) + 1) <= 0) break;
      char buf[4096];
      const ssize_t k = ::read(STDIN_FILENO, buf, sizeof buf);
      if (k <= 0) break;
      in.append(buf, static_cast<size_t>(k));
      size_t pos;
      while ((pos = in.find("\x1b[")) != std::string::npos) {
        size_t end = pos + 2;
        while (end < in.size() && ((in[end] >= '0' && in[end] <= '9') || in[end] == ';' || in[end] == '?'))
          ++end;
        if (end >= in.size()) break;  // the rest has not come yet
        const std::string body = in.substr(pos + 2, end - pos - 2);
        if (in[end] == 'R') {
          const size_t semi = body.find(';');
          cols.push_back(semi == std::string::npos ? 0 : std::atoi(body.c_str() + semi + 1));
        } else if (in[end] == 'c') {
          done = true;
        }
        in.erase(0, end + 1);
      }
    }
    if (cols.size() == glyphs.size())
      for (size_t i = 0; i < glyphs.size(); ++i) bad[i] = bad[i] || cols[i] != 2;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      if (!bad[i]) continue;
      if (glyphs[i] >= 0x1FB00 && glyphs[i] <= 0x1FB3B) {
        UseSextants(false);  // quadrants carry the pictures instead
        continue;
      }
      char32_t r = glyphs[i];
      for (int step = 0; step < 4; ++step) {
        r = PlainerGlyph(r);
        auto it = std::find(glyphs.begin(), glyphs.end(), r);
        if (it == glyphs.end() || !bad[static_cast<size_t>(it - glyphs.begin())]) break;
      }
      painter_.SetReplacement(glyphs[i], r);
    }
    const std::string clear = "\x1b[0m\x1b[2J";
    WriteAll(STDOUT_FILENO, clear.data(), clear.size());
  }

  static constexpr uint64_t kFrameUs = 16000;  // at most about 60 updates a second
  static constexpr uint64_t kNapUs = 10000;    // the shortest sleep of a delay
  static constexpr uint64_t kChainUs = 20000;  // a delay this soon after the last one continues it

  terminal::Painter painter_;
  SCREEN* screen_ = nullptr;
  bool started_ = false;
  int wake_[2] = {-1, -1};
  uint64_t startUs_;
  uint64_t lastPaintUs_ = 0, lastPollUs_ = 0, lastDelayEndUs_ = 0, lastToneUs_ = 0;
  int emptyReads_ = 0;
  std::string out_;
  uint8_t lastText_[kTextBytes] = {};
  uint8_t lastCursorRow_ = 0, lastCursorCol_ = 0, lastCursorStart_ = 0, lastCursorEnd_ = 0;
  uint32_t lastGeneration_ = 0;
  bool lastBlink_ = true;
  bool forceRepaint_ = true;
  int exitCode_ = 0;
  std::string finalRows_;
};

bool StdioIsTerminal() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

}  // namespace

bool TerminalFrontEndAvailable() {
  const char* term = std::getenv("TERM");
  return StdioIsTerminal() && term && *term && std::strcmp(term, "dumb") != 0;
}

std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(const FrontEndOptions&, std::string& error) {
  if (!StdioIsTerminal()) {
    error = "--terminal needs standard input and output to be a terminal";
    return nullptr;
  }
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    const char* term = std::getenv("TERM");
    error = std::string("unknown terminal type '") + (term ? term : "") + "'";
    return nullptr;
  }
  const int colors = tigetnum(const_cast<char*>("colors"));
  del_curterm(cur_term);
  if (!UseUtf8Locale()) {
    error = "the terminal front end needs a UTF-8 locale";
    return nullptr;
  }
  return std::make_unique<TerminalFrontEnd>(
      terminal::ChooseColorMode(std::getenv("COLORTERM"), colors));
}

}  // namespace platform
