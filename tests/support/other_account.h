// Running part of a test as another, unprivileged account: the one that can
// write a shared folder and plants links or files there. The test process must
// be root to switch; otherwise the test is skipped and says why.
#pragma once
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

// The unprivileged account of every Debian system.
constexpr uid_t kOtherUid = 65534;
constexpr gid_t kOtherGid = 65534;

inline bool CanSwitchAccount() {
  return ::geteuid() == 0;
}

#define SKIP_UNLESS_ROOT()                                                            \
  if (!testing_support::CanSwitchAccount())                                           \
  GTEST_SKIP() << "needs root to act as a second, unprivileged account (uid 65534); " \
                  "run the tests as root to cover it"

// Runs `f` in a child process as uid/gid 65534 and returns its exit status
// (f's return value), or -1 when the child died otherwise.
template <typename F>
int RunAsOtherAccount(F&& f) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGid) != 0 || ::setuid(kOtherUid) != 0)
      ::_exit(99);
    ::_exit(f());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
