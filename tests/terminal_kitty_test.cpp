// The kitty keyboard protocol: its key sequences become the BIOS keys of the
// physical keys pressed, the terminal is asked whether it speaks it, and the
// flags pushed on the terminal are popped on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/bioskey.h"
#include "platform/frontends/terminal/kitty.h"
#include "platform/frontends/terminal/replies.h"

using namespace platform;
using namespace platform::terminal;

namespace {
constexpr uint8_t S = kShiftLeft;

struct Decoded {
  KeyMeaning meaning = KeyMeaning::None;
  BiosKey key;
  size_t used = 0;
};

Decoded Decode(const std::string& bytes, bool final = false) {
  Decoded d;
  d.used = DecodeKittyInput(bytes, final, d.meaning, d.key);
  return d;
}
}  // namespace

TEST(KittyKeys, SequencesGiveThePhysicalKeyTheCharacterAndTheRealShift) {
  struct Case {
    const char* what;
    std::string bytes;
    uint8_t scan, ascii, shift;
  } cases[] = {
      {"a", "\x1b[97u", 0x1E, 'a', 0},
      {"Shift+a", "\x1b[97:65;2u", 0x1E, 'A', S},
      {"A with Caps Lock, no Shift", "\x1b[97;65u", 0x1E, 'A', 0},
      {"Shift+a with Caps Lock", "\x1b[97:65;66u", 0x1E, 'a', S},
      {"a with Num Lock on", "\x1b[97;129u", 0x1E, 'a', 0},
      {"Ф with Caps Lock", "\x1b[1092::97;65u", 0x1E, 0x94, 0},
      {"Shift+1", "\x1b[49:33;2u", 0x02, '!', S},
      {"Shift+/ without the shifted key", "\x1b[47;2u", 0x35, '?', S},
      {"ф on the A key (Russian layout)", "\x1b[1092::97u", 0x1E, 0xE4, 0},
      {"Shift+ф", "\x1b[1092:1060:97;2u", 0x1E, 0x94, S},
      {"й on the Q key", "\x1b[1081::113u", 0x10, 0xA9, 0},
      {"ё left of 1", "\x1b[1105::96u", 0x29, 0xF1, 0},
      {"ю on the . key", "\x1b[1102::46u", 0x34, 0xEE, 0},
      {"Russian . on the / key", "\x1b[46::47u", 0x35, '.', 0},
      {"Russian Shift+3 is №", "\x1b[51:8470;2u", 0x04, 0xFC, S},
      {"ф with no base-layout key reported", "\x1b[1092u", 0x1E, 0xE4, 0},
      {"Space", "\x1b[32u", 0x39, ' ', 0},
      {"Enter", "\x1b[13u", 0x1C, 0x0D, 0},
      {"Ctrl+Enter", "\x1b[13;5u", 0x1C, 0x0A, 0},
      {"Shift+Enter", "\x1b[13;2u", 0x1C, 0x0D, S},
      {"Esc", "\x1b[27u", 0x01, 0x1B, 0},
      {"Backspace", "\x1b[127u", 0x0E, 0x08, 0},
      {"Tab", "\x1b[9u", 0x0F, 0x09, 0},
      {"Shift+Tab", "\x1b[9;2u", 0x0F, 0x00, S},
      {"Up", "\x1b[A", 0x48, 0, 0},
      {"Down", "\x1b[B", 0x50, 0, 0},
      {"Right", "\x1b[C", 0x4D, 0, 0},
      {"Left", "\x1b[D", 0x4B, 0, 0},
      {"Shift+Down", "\x1b[1;2B", 0x50, 0, S},
      {"Ctrl+Left", "\x1b[1;5D", 0x73, 0, 0},
      {"Up in application mode", "\x1bOA", 0x48, 0, 0},
      {"Home", "\x1b[H", 0x47, 0, 0},
      {"End", "\x1b[F", 0x4F, 0, 0},
      {"Home as 7~", "\x1b[7~", 0x47, 0, 0},
      {"Ctrl+End", "\x1b[1;5F", 0x75, 0, 0},
      {"Ins", "\x1b[2~", 0x52, 0, 0},
      {"Del", "\x1b[3~", 0x53, 0, 0},
      {"Shift+Del", "\x1b[3;2~", 0x53, 0, S},
      {"PgUp", "\x1b[5~", 0x49, 0, 0},
      {"PgDn", "\x1b[6~", 0x51, 0, 0},
      {"Ctrl+PgUp", "\x1b[5;5~", 0x84, 0, 0},
      {"F1", "\x1b[P", 0x3B, 0, 0},
      {"F1 as SS3", "\x1bOP", 0x3B, 0, 0},
      {"F2", "\x1b[Q", 0x3C, 0, 0},
      {"F3", "\x1b[13~", 0x3D, 0, 0},
      {"F4", "\x1b[S", 0x3E, 0, 0},
      {"F5", "\x1b[15~", 0x3F, 0, 0},
      {"F6", "\x1b[17~", 0x40, 0, 0},
      {"F7", "\x1b[18~", 0x41, 0, 0},
      {"F8", "\x1b[19~", 0x42, 0, 0},
      {"F9", "\x1b[20~", 0x43, 0, 0},
      {"F10", "\x1b[21~", 0x44, 0, 0},
      {"F11", "\x1b[23~", 0x85, 0, 0},
      {"F12", "\x1b[24~", 0x86, 0, 0},
      {"Shift+F1", "\x1b[1;2P", 0x54, 0, S},
      {"Shift+F5", "\x1b[15;2~", 0x58, 0, S},
      {"Shift+F12", "\x1b[24;2~", 0x88, 0, S},
      {"Ctrl+F1", "\x1b[1;5P", 0x5E, 0, 0},
      {"Alt+F1", "\x1b[1;3P", 0x68, 0, 0},
      {"Ctrl+a", "\x1b[97;5u", 0x1E, 0x01, 0},
      {"Ctrl+ф is Ctrl+A", "\x1b[1092::97;5u", 0x1E, 0x01, 0},
      {"Ctrl+Shift+a", "\x1b[97;6u", 0x1E, 0x01, S},
      {"Ctrl+[", "\x1b[91;5u", 0x1A, 0x1B, 0},
      {"Alt+a", "\x1b[97;3u", 0x1E, 0x00, 0},
      {"Alt+1", "\x1b[49;3u", 0x78, 0x00, 0},
      {"key repeat", "\x1b[97;1:2u", 0x1E, 'a', 0},
      {"keypad 1", "\x1b[57400u", 0x4F, '1', 0},
      {"keypad Enter", "\x1b[57414u", 0x1C, 0x0D, 0},
      {"keypad Left", "\x1b[57417u", 0x4B, 0, 0},
      {"plain text (a paste)", "\xd1\x84", 0x1E, 0xE4, 0},
      {"plain Enter byte", "\r", 0x1C, 0x0D, 0},
  };
  for (const Case& c : cases) {
    const Decoded d = Decode(c.bytes);
    ASSERT_EQ(d.meaning, KeyMeaning::Key) << c.what;
    EXPECT_EQ(d.used, c.bytes.size()) << c.what;
    EXPECT_EQ(d.key.scan, c.scan) << c.what;
    EXPECT_EQ(d.key.ascii, c.ascii) << c.what;
    EXPECT_EQ(d.key.shift, c.shift) << c.what;
  }
}

TEST(KittyKeys, ReleasesRepliesAndKeysAPcLacksAreUsedUpUnseen) {
  const std::string none[] = {
      "\x1b[97;1:3u",  // a released
      "\x1b[1092::97;1:3u",
      "\x1b[13;1:3u",   // Enter released
      "\x1b[1;1:3A",    // Up released
      "\x1b[3;1:3~",    // Del released
      "\x1b[1;2:3P",    // Shift+F1 released
      "\x1b[57441;2u",  // Left Shift alone
      "\x1b[57358u",    // Caps Lock
      "\x1b[57376u",    // F13
      "\x1b[?13u",      // the terminal's answer to the flags query
      "\x1b[?62;22c",   // device attributes
      "\x1b[8364u",     // € (no CP866 byte, no US key)
  };
  for (const std::string& s : none) {
    const Decoded d = Decode(s);
    EXPECT_EQ(d.meaning, KeyMeaning::None) << s.substr(1);
    EXPECT_EQ(d.used, s.size()) << s.substr(1);
  }
}

TEST(KittyKeys, ScrollLockKeyAndItsStandIn) {
  EXPECT_EQ(Decode("\x1b[57359u").meaning, KeyMeaning::ScrollLock);
  EXPECT_EQ(Decode("\x1b[57359;1:3u").meaning, KeyMeaning::None);    // let go: no second switch
  EXPECT_EQ(Decode("\x1b[115;5u").meaning, KeyMeaning::ScrollLock);  // Ctrl+S
  EXPECT_EQ(Decode("\x1b[1099::115;5u").meaning, KeyMeaning::ScrollLock);  // Ctrl+ы, the same key
}

TEST(KittyKeys, UnfinishedSequencesWaitAndAStreamDecodesKeyByKey) {
  for (const std::string s : {"\x1b", "\x1b[", "\x1b[97", "\x1b[1;1:", "\x1bO", "\xd1"}) {
    EXPECT_EQ(Decode(s).used, 0u) << s.substr(1);
    const Decoded last = Decode(s, true);
    EXPECT_EQ(last.used, s.size()) << s.substr(1);
    EXPECT_EQ(last.meaning, s == "\x1b" ? KeyMeaning::Key : KeyMeaning::None) << s.substr(1);
  }
  EXPECT_EQ(Decode("\x1b", true).key.scan, 0x01);  // a lone Esc after the time-out

  const std::string stream =
      "\x1b[97u\x1b[97;1:3u\x1b[1092:1060:97;2u\x1b[1;2P\x1b[13u\x1b[13;1:3u";
  std::vector<uint16_t> keys;
  size_t pos = 0;
  while (pos < stream.size()) {
    KeyMeaning m;
    BiosKey k;
    const size_t used = DecodeKittyInput(std::string_view(stream).substr(pos), false, m, k);
    ASSERT_GT(used, 0u);
    pos += used;
    if (m == KeyMeaning::Key) keys.push_back(static_cast<uint16_t>(k.scan << 8 | k.ascii));
  }
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, 0x1E94, 0x5400, 0x1C0D}));
}

// --- The terminal side, played by the test over a pty ------------------------

namespace {
struct Pty {
  int master = -1, slave = -1;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ::ioctl(master, TIOCSWINSZ, &ws);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
};

// Reads what is there within `ms` (the pty's other side has written it);
// `closed` tells that the other side has gone.
std::string ReadSome(int fd, int ms, bool* closed = nullptr) {
  std::string got;
  pollfd pf{fd, POLLIN, 0};
  while (::poll(&pf, 1, ms) > 0) {
    char buf[4096];
    const ssize_t k = ::read(fd, buf, sizeof buf);
    if (k <= 0) {
      if (closed) *closed = true;
      break;
    }
    got.append(buf, static_cast<size_t>(k));
    ms = 0;
  }
  return got;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}
}  // namespace

TEST(KittyKeys, TheTerminalIsAskedAndItsAnswerRead) {
  struct Case {
    const char* what;
    std::string answer;
    bool kitty, attributes;
    int flags;
  } cases[] = {
      {"a kitty-compatible terminal", "\x1b[?0u\x1b[?62;22c", true, true, 0},
      {"one with flags already set", "\x1b[?13u\x1b[?62c", true, true, 13},
      {"one without the protocol", "\x1b[1;2R\x1b[?62;22c", false, true, 0},
      {"keys typed before the answers", "ab\x1b[?1u\x1b[?6c", true, true, 1},
      {"one that answers nothing", "", false, false, 0},
  };
  for (const Case& c : cases) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const std::string query = std::string(kKittyQuery) + "\x1b[6n\x1b[c";
    std::string asked;
    std::thread terminal([&] {
      while (asked.find("\x1b[c") == std::string::npos) {
        const std::string got = ReadSome(pty.master, 2000);
        if (got.empty()) break;
        asked += got;
      }
      if (!c.answer.empty()) {
        ASSERT_EQ(::write(pty.master, c.answer.data(), c.answer.size()),
                  static_cast<ssize_t>(c.answer.size()));
      }
    });
    const TerminalReplies r =
        AskTerminal(pty.slave, pty.slave, query, c.answer.empty() ? 200 : 5000);
    terminal.join();
    EXPECT_EQ(asked, query) << c.what;
    EXPECT_EQ(r.kittyKeyboard, c.kitty) << c.what;
    EXPECT_EQ(r.attributes, c.attributes) << c.what;
    EXPECT_EQ(r.kittyFlags, c.flags) << c.what;
  }
}

// The probe program in a pty whose far end answers like a terminal: the flags
// are pushed only where the terminal said it has the protocol, its keys then
// come as protocol sequences, and every way out pops what was pushed.
// A crash ends as SIGSEGV does; under AddressSanitizer its own SEGV handler,
// which the front end keeps and runs after giving the terminal back, reports
// the crash and exits with status 1.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kCrashStatus = 1;
#else
constexpr int kCrashStatus = -SIGSEGV;
#endif

TEST(KittyKeys, FlagsPushedOnlyWhenOfferedAndPoppedOnEveryWayOut) {
  struct Case {
    const char* what;
    bool offer;                      // the terminal answers the flags query
    std::string keys;                // sent once the probe shows its screen
    std::vector<std::string> shown;  // the keys as the probe shows them (scan, ASCII, shift flags)
    std::string last;                // sent after that; empty: SIGTERM
    int exitCode;                    // -N: ended by signal N
    size_t pushes;                   // push sequences written (and as many pops)
  } cases[] = {
      {"quit by Shift+q", true, "", {}, "\x1b[113:81;2u", 0, 1},
      {"Shift+ф and Shift+1, released, then quit",
       true,
       "\x1b[1092:1060:97;2u\x1b[1092:1060:97;2:3u\x1b[49:33;2u\x1b[49:33;2:3u",
       {"1E9402", "022102"},
       "\x1b[113:81;2u",
       0,
       1},
      {"fatal stop by Shift+x", true, "", {}, "\x1b[120:88;2u", 1, 1},
      {"crash by Shift+k", true, "", {}, "\x1b[107:75;2u", kCrashStatus, 1},
      {"Ctrl+C", true, "", {}, "\x1b[99;5u", -SIGINT, 1},
      {"SIGTERM", true, "", {}, "", -SIGTERM, 1},
      {"Ctrl+Z, F1, then quit", true, "\x1b[122;5u\x1b[P", {"3B0000"}, "\x1b[113:81;2u", 0, 2},
      {"no protocol: keys as before", false, "\xd1\x84!", {"1EE400", "022102"}, "Q", 0, 0},
  };
  const std::string probe = std::string(TUTOR_TEST_BUILD_DIR) + "/terminal_probe";
  for (const Case& c : cases) {
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const std::string slaveName = ::ptsname(pty.master);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setsid();
      const int fd = ::open(slaveName.c_str(), O_RDWR);
      ::ioctl(fd, TIOCSCTTY, 0);
      ::dup2(fd, 0), ::dup2(fd, 1), ::dup2(fd, 2);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::unsetenv("TUTOR_NO_KITTY_KEYS");
      ::execl(probe.c_str(), probe.c_str(), "--terminal", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pty.slave);
    pty.slave = -1;
    std::string out;
    bool answered = false, sent = false, sentLast = false;
    int status = 0;
    for (int idle = 0;;) {
      bool closed = false;
      const std::string got = ReadSome(pty.master, 100, &closed);
      out += got;
      if (closed) {  // the probe has ended, or is ending
        ::waitpid(pid, &status, 0);
        break;
      }
      idle = got.empty() ? idle + 1 : 0;
      if (idle > 100) {  // ten seconds without a byte: it hangs
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << c.what << ": the probe hung";
        break;
      }
      if (!answered && out.find("\x1b[c") != std::string::npos) {
        const std::string a = std::string(c.offer ? "\x1b[?0u" : "") + "\x1b[?62;22c";
        ASSERT_EQ(::write(pty.master, a.data(), a.size()), static_cast<ssize_t>(a.size()));
        answered = true;
      }
      if (answered && !sent && out.find("probe") != std::string::npos) {
        ASSERT_EQ(::write(pty.master, c.keys.data(), c.keys.size()),
                  static_cast<ssize_t>(c.keys.size()));
        sent = true;
      }
      bool allShown = sent;
      for (const std::string& k : c.shown) allShown = allShown && out.find(k) != std::string::npos;
      if (allShown && !sentLast) {
        if (c.last.empty()) {
          ::kill(pid, SIGTERM);
        } else {
          ASSERT_EQ(::write(pty.master, c.last.data(), c.last.size()),
                    static_cast<ssize_t>(c.last.size()));
        }
        sentLast = true;
      }
      const pid_t w = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
      if (w == pid && WIFSTOPPED(status)) {
        ::kill(pid, SIGCONT);
        continue;
      }
      if (w == pid) break;
    }
    out += ReadSome(pty.master, 0);
    EXPECT_TRUE(sentLast) << c.what << ": ended before its keys were shown";
    if (c.exitCode >= 0) {
      ASSERT_TRUE(WIFEXITED(status)) << c.what;
      EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.what;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.what;
      EXPECT_EQ(WTERMSIG(status), -c.exitCode) << c.what;
    }
    EXPECT_EQ(Count(out, std::string(kKittyPush)), c.pushes) << c.what;
    EXPECT_EQ(Count(out, std::string(kKittyPop)), c.pushes) << c.what;
    // Each push is undone before the next and before the alternate screen is left.
    size_t depth = 0, maxDepth = 0;
    for (size_t p = 0; p < out.size(); ++p) {
      if (out.compare(p, kKittyPush.size(), kKittyPush) == 0)
        maxDepth = std::max(maxDepth, ++depth);
      if (out.compare(p, kKittyPop.size(), kKittyPop) == 0) {
        ASSERT_GT(depth, 0u) << c.what << ": a pop without a push";
        --depth;
      }
      if (out.compare(p, 8, "\x1b[?1049l") == 0) {
        EXPECT_EQ(depth, 0u) << c.what << ": left the screen pushed";
      }
    }
    EXPECT_EQ(depth, 0u) << c.what;
    EXPECT_LE(maxDepth, 1u) << c.what;
  }
}
