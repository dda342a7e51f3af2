// The terminal front end: the machine's screen in the terminal the program was
// started from, the terminal's keys as BIOS keys. ncursesw sets the terminal's
// modes and decodes the keys; the screen is written by our own painter, which
// knows the palette, the fonts and what the terminal already shows. ncursesw is
// loaded when the front end is made (terminal/curses_api.h).
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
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
#include "platform/frontends/pacer.h"
#include "platform/frontends/terminal/curses_api.h"
#include "platform/frontends/terminal/input.h"
#include "platform/frontends/terminal/kitty.h"
#include "platform/frontends/terminal/painter.h"
#include "platform/frontends/terminal/replies.h"
#include "platform/frontends/terminal/signals.h"
#include "platform/glyphs.h"
#include "platform/program.h"
#include "platform/textmode.h"

namespace platform {

namespace {

using terminal::WriteAll;

std::string Cap(const char* name) {
  char* s = curses::tigetstr(const_cast<char*>(name));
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
  TerminalFrontEnd(terminal::ColorMode mode, bool highContrast)
      : painter_(mode), startUs_(SteadyUs()) {
    if (highContrast) painter_.SetScheme(palette::Scheme::HighContrast);
  }
  ~TerminalFrontEnd() override { Stop(); }

  void Start() override {
    ::tcgetattr(STDIN_FILENO, &saved_);
    // Ours before ncurses starts, so that it leaves these signals to us.
    terminal::InstallSignalHandlers(saved_);
    screen_ = curses::newterm(nullptr, stdout, stdin);
    if (!screen_) {
      terminal::RemoveSignalHandlers();
      HaltWithMessage(2, "cannot use this terminal (TERM=" +
                             std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ")\n");
    }
    started_ = true;
    curses::cbreak();
    curses::noecho();
    curses::nonl();
    curses::intrflush(*curses::stdscr, FALSE);
    curses::keypad(*curses::stdscr, TRUE);
    curses::meta(*curses::stdscr, TRUE);
    const char* delay = std::getenv("ESCDELAY");
    input_.SetEscDelay(delay && *delay ? std::max(0, std::atoi(delay)) : 40);
    curses::set_escdelay(input_.EscDelay());
    // Ctrl+S and Ctrl+Q are keys here (Ctrl+S is Scroll Lock), not flow control;
    // Ctrl+V and Ctrl+O are keys too.
    termios t{};
    ::tcgetattr(STDIN_FILENO, &t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
    curses::def_prog_mode();
    ours_ = t;

    painter_.SetCursorShapes(!Cap("Ss").empty());
    SetTerminalSequences();

    curses::wrefresh(*curses::stdscr);  // ncurses clears the screen once; after that it never draws
    const std::string& enter = terminal::EnterSequence();
    WriteAll(STDOUT_FILENO, enter.data(), enter.size());
    terminal::SetTerminalTaken(true);
    if (CheckWidths()) {
      // The terminal speaks the kitty keyboard protocol: from now on its keys
      // are read here, not by ncurses. The flags live on the alternate
      // screen's own stack, pushed after entering it and popped before leaving.
      input_.SetKitty(true);
      SetTerminalSequences();
      WriteAll(STDOUT_FILENO, terminal::kKittyPush.data(), terminal::kKittyPush.size());
    }
    ReadSize();
    painter_.Invalidate();
  }

  void Stop() override {
    if (!started_) return;
    started_ = false;
    const std::string reset =
        painter_.ResetSequence() + (input_.Kitty() ? std::string(terminal::kKittyPop) : "");
    input_.SetKitty(false);
    if (terminal::TerminalTaken()) WriteAll(STDOUT_FILENO, reset.data(), reset.size());
    terminal::SetTerminalTaken(false);
    curses::endwin();
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
    terminal::RemoveSignalHandlers();
    curses::delscreen(screen_);
    screen_ = nullptr;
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
    // Back-to-back delays keep to their sum (FramePacer::DelayEndUs). Short
    // ones sleep at least kNapUs at a time and the next ones then return at
    // once until the time has caught up; a key ends the nap, so the program
    // still sees it within its own delay.
    const uint64_t now = SteadyUs();
    const uint64_t target = pacer_.DelayEndUs(now, ms);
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
    for (int r = 0; r < kRows; ++r) {
      std::string row;
      size_t keep = 0;
      for (int c = 0; c < kCols; ++c) {
        const char32_t g = GlyphFor(CellChar(r, c), CellAttr(r, c));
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
    if (!pacer_.Changed(Video())) return -1;
    const uint64_t now = SteadyUs();
    if (const int wait = pacer_.MsToFrame(now); wait > 0) return wait;
    out_.clear();
    painter_.Paint(out_);
    WriteAll(STDOUT_FILENO, out_.data(), out_.size());
    pacer_.FrameShown(now);
    pacer_.Record(Video());
    return -1;
  }

  void TakeSignals() {
    const bool resized = terminal::TakeResized();
    const bool resumed = terminal::TakeResumed();
    if (resized || resumed) {
      ReadSize();
      painter_.Invalidate();
      pacer_.Invalidate();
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
    const int pending = input_.PendingTimeoutMs(SteadyUs());
    if (pending >= 0 && (timeoutMs < 0 || timeoutMs > pending)) timeoutMs = pending;
    const int wake = terminal::SignalWakeFd();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}};
    const int n = ::poll(fds, wake >= 0 ? 2 : 1, timeoutMs);
    if (n <= 0) {
      TakeSignals();
      input_.WaitEnded(SteadyUs());
      return;
    }
    if (fds[1].revents & POLLIN) terminal::DrainSignalWake();
    TakeSignals();
    if (fds[0].revents & POLLIN) {
      if (input_.Read(SteadyUs()) > 0)
        emptyReads_ = 0;
      else if (++emptyReads_ > 100)
        TerminalGone();
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      TerminalGone();
    }
  }

  [[noreturn]] void TerminalGone() {
    ::kill(::getpid(), SIGHUP);
    HaltWithMessage(129, "the terminal went away\n");
  }

  // Which stand-ins the terminal draws one column wide: the locale's width
  // table first, then, where the terminal reports cursor positions, the
  // terminal itself. Anything wider or narrower is replaced by a plainer one.
  // The same round trip asks whether the terminal speaks the kitty keyboard
  // protocol, which is the answer.
  bool CheckWidths() {
    std::vector<char32_t> glyphs = StandInGlyphs();
    std::vector<bool> bad(glyphs.size(), false);
    for (size_t i = 0; i < glyphs.size(); ++i)
      bad[i] = ::wcwidth(static_cast<wchar_t>(glyphs[i])) != 1;
    std::string q(terminal::kKittyQuery);
    for (char32_t g : glyphs) {
      q += "\x1b[1;1H";
      AppendUtf8(q, g);
      q += "\x1b[6n";
    }
    q += "\x1b[c";  // the device attributes answer comes after every other one
    const terminal::TerminalReplies replies =
        terminal::AskTerminal(STDIN_FILENO, STDOUT_FILENO, q, 1000);
    const std::vector<int>& cols = replies.cursorColumns;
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
    return replies.kittyKeyboard && std::getenv("TUTOR_NO_KITTY_KEYS") == nullptr;
  }

  void SetTerminalSequences() {
    const bool kitty = input_.Kitty();
    const std::string pop = kitty ? std::string(terminal::kKittyPop) : "";
    const std::string push = kitty ? std::string(terminal::kKittyPush) : "";
    terminal::SetTerminalModes(ours_, painter_.ResetSequence() + pop + Cap("rmkx") + Cap("rmcup"),
                               Cap("smcup") + Cap("smkx") + push + "\x1b[?7l\x1b[?25l");
  }

  static constexpr uint64_t kNapUs = 10000;  // the shortest sleep of a delay

  terminal::Painter painter_;
  SCREEN* screen_ = nullptr;
  bool started_ = false;
  termios saved_{}, ours_{};  // the user's terminal settings and the program's
  uint64_t startUs_;
  FramePacer pacer_;
  uint64_t lastPollUs_ = 0, lastToneUs_ = 0;
  int emptyReads_ = 0;
  terminal::KeyInput input_{[this] { Ring(); }};
  std::string out_;
  int exitCode_ = 0;
  std::string finalRows_;
};

bool StdioIsTerminal() {
  return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

}  // namespace

bool TerminalFrontEndAvailable() {
  const char* term = std::getenv("TERM");
  return StdioIsTerminal() && term && *term && std::strcmp(term, "dumb") != 0;
}

std::unique_ptr<FrontEnd> MakeTerminalFrontEnd(const FrontEndOptions& opt, std::string& error) {
  if (!StdioIsTerminal()) {
    error = "--terminal needs standard input and output to be a terminal";
    return nullptr;
  }
  if (!curses::Load(error)) return nullptr;
  int err = 0;
  if (curses::setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    const char* term = std::getenv("TERM");
    error = std::string("unknown terminal type '") + (term ? term : "") + "'";
    return nullptr;
  }
  const int colors = curses::tigetnum(const_cast<char*>("colors"));
  curses::del_curterm(*curses::cur_term);
  if (!UseUtf8Locale()) {
    error = "the terminal front end needs a UTF-8 locale";
    return nullptr;
  }
  return std::make_unique<TerminalFrontEnd>(
      terminal::ChooseColorMode(std::getenv("COLORTERM"), colors), opt.highContrast);
}

}  // namespace platform
