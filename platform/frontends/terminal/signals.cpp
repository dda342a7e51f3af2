#include "platform/frontends/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "platform/frontends/terminal/replies.h"

namespace platform::terminal {

namespace {

// Plain data only: the handlers give the terminal back with write() and
// tcsetattr(), which are safe there.
struct SignalState {
  volatile sig_atomic_t active = 0;  // the terminal is in our modes
  volatile sig_atomic_t dying = 0;   // a handler is ending the process
  termios saved{};                   // the user's settings
  termios ours{};
  char leave[512] = {};  // bytes that give the terminal back
  size_t leaveLen = 0;
  char enter[512] = {};  // bytes that take it over again after a resume
  size_t enterLen = 0;
  int wake[2] = {-1, -1};
  volatile sig_atomic_t resized = 0, resumed = 0;
};
SignalState sig;
std::string enterCopy;

// What each signal did before ours, put back by RemoveSignalHandlers and run
// by ours when it was a handler.
struct Previous {
  struct sigaction action {};
  bool replaced = false;
};
Previous previous[NSIG];

// Every signal whose default action ends the process (with or without a core
// dump), as Linux defines them.
std::vector<int> MakeFatalSignals() {
  std::vector<int> s = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                        SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                        SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};
#ifdef SIGSTKFLT
  s.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  s.push_back(SIGPWR);
#endif
#ifdef SIGIO
  s.push_back(SIGIO);
#endif
#ifdef SIGEMT
  s.push_back(SIGEMT);
#endif
#ifdef SIGLOST
  s.push_back(SIGLOST);
#endif
#ifdef SIGRTMIN
  for (int r = SIGRTMIN; r <= SIGRTMAX; ++r) s.push_back(r);
#endif
  std::sort(s.begin(), s.end());
  s.erase(std::unique(s.begin(), s.end()), s.end());
  return s;
}
const std::vector<int>& Fatal() {
  static const std::vector<int> list = MakeFatalSignals();
  return list;
}

void Wake() {
  if (sig.wake[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t k = ::write(sig.wake[1], &c, 1);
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

bool IsHandler(const struct sigaction& a) {
  if (a.sa_flags & SA_SIGINFO) return a.sa_sigaction != nullptr;
  return a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN;
}

// The default action of `s`, from inside its handler: the process ends here.
void DieOf(int s) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(s, &dfl, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, s);
  ::sigprocmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(s);
}

// A signal that ends the process: the terminal back first, then whatever the
// signal did before (a handler of the program or a library, or the default).
// A handler that returns lets the program go on, so the terminal is taken again.
void OnFatal(int s, siginfo_t* info, void* context) {
  const int e = errno;
  if (sig.dying) DieOf(s);  // a crash while giving the terminal back
  const bool was = sig.active;
  const struct sigaction& before = previous[s].action;
  if (!IsHandler(before)) sig.dying = 1;
  GiveBack();
  if (!IsHandler(before)) DieOf(s);
  if (before.sa_flags & SA_SIGINFO)
    before.sa_sigaction(s, info, context);
  else
    before.sa_handler(s);
  if (was && !sig.active) {
    TakeOver();
    sig.resumed = 1;
    Wake();
  }
  errno = e;
}

void OnSuspend(int) {
  const int e = errno;
  const bool was = sig.active;
  GiveBack();
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = SIG_DFL;
  ::sigaction(SIGTSTP, &sa, nullptr);
  ::raise(SIGTSTP);  // stops here until the shell continues us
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

void Replace(int s, const struct sigaction& ours) {
  Previous& p = previous[s];
  if (::sigaction(s, &ours, &p.action) == 0) p.replaced = true;
}

}  // namespace

void InstallSignalHandlers(const termios& saved) {
  sig.saved = saved;
  if (sig.wake[0] < 0 && ::pipe(sig.wake) == 0) {
    for (int fd : sig.wake) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_sigaction = OnFatal;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  for (int s : Fatal()) {
    struct sigaction now {};
    if (::sigaction(s, nullptr, &now) != 0) continue;
    // Ignored by the parent (nohup, a shell's background job): it stays so.
    if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) continue;
    Replace(s, sa);
  }
  struct sigaction now {};
  ::sigaction(SIGTSTP, nullptr, &now);
  if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL) {
    sa = {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnSuspend;
    sa.sa_flags = SA_NODEFER;
    Replace(SIGTSTP, sa);
  }
  sa = {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnContinue;
  sa.sa_flags = 0;  // no SA_RESTART: the wait must wake up
  Replace(SIGCONT, sa);
  sa.sa_handler = OnResize;
  Replace(SIGWINCH, sa);
}

void RemoveSignalHandlers() {
  for (int s = 1; s < NSIG; ++s) {
    if (!previous[s].replaced) continue;
    ::sigaction(s, &previous[s].action, nullptr);
    previous[s].replaced = false;
  }
  for (int& fd : sig.wake)
    if (fd >= 0) ::close(fd), fd = -1;
  sig.resized = 0;
  sig.resumed = 0;
}

void SetTerminalModes(const termios& ours, const std::string& leave, const std::string& enter) {
  // Changed with the signals held off, so that no handler sees half of them.
  sigset_t all, old;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &old);
  sig.ours = ours;
  sig.leaveLen = std::min(leave.size(), sizeof sig.leave);
  std::memcpy(sig.leave, leave.data(), sig.leaveLen);
  sig.enterLen = std::min(enter.size(), sizeof sig.enter);
  std::memcpy(sig.enter, enter.data(), sig.enterLen);
  enterCopy = enter.substr(0, sig.enterLen);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void SetTerminalTaken(bool taken) {
  sig.active = taken ? 1 : 0;
}
bool TerminalTaken() {
  return sig.active != 0;
}
const termios& OurTerminalModes() {
  return sig.ours;
}
const std::string& EnterSequence() {
  return enterCopy;
}

int SignalWakeFd() {
  return sig.wake[0];
}

void DrainSignalWake() {
  char buf[64];
  if (sig.wake[0] >= 0)
    while (::read(sig.wake[0], buf, sizeof buf) > 0) {
    }
}

bool TakeResized() {
  if (!sig.resized) return false;
  sig.resized = 0;
  return true;
}

bool TakeResumed() {
  if (!sig.resumed) return false;
  sig.resumed = 0;
  return true;
}

}  // namespace platform::terminal
