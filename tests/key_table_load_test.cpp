// Two setup programs saving the key table in one folder, over and over, beside
// a reader: no save reports success without a whole table on disk, and the
// reader never sees anything but a whole table. Where the test runs as root,
// keysigns saves as a second, unprivileged account.
//
// A few seconds by default; TUTOR_KEY_LOAD_SECONDS=30 for the long run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/other_account.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kKey = 0x10;  // the key both programs put something on

Bytes Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A whole table: 768 bytes, equal to the start table except on the one key.
bool Whole(const Bytes& t, const Bytes& start) {
  if (t.size() != 768) return false;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] != start[i] && i % 256 != kKey) return false;
  return true;
}

struct Counts {
  long saves = 0, failed = 0, notWholeAfterSuccess = 0;
};

// Runs `program` in `dir` until `seconds` are over; the counts land in `out`.
int SaveInALoop(const std::string& dir, const std::string& program, double seconds,
                const Bytes& start, const std::string& out) {
  Counts c;
  const std::string cmd = "cd '" + dir + "' && ./" + program + " --headless keys >/dev/null 2>&1";
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const int raw = std::system(cmd.c_str());
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) {
      ++c.saves;
      if (!Whole(Get(dir + "/russ_key.tab"), start)) ++c.notWholeAfterSuccess;
    } else {
      ++c.failed;
    }
  }
  std::ofstream(out) << c.saves << " " << c.failed << " " << c.notWholeAfterSuccess << "\n";
  return 0;
}

Counts ReadCounts(const std::string& path) {
  Counts c;
  std::ifstream in(path);
  in >> c.saves >> c.failed >> c.notWholeAfterSuccess;
  return c;
}

TEST(KeyTableLoad, TwoSetupProgramsAndAReader) {
  double seconds = 3;
  if (const char* s = std::getenv("TUTOR_KEY_LOAD_SECONDS")) seconds = std::atof(s);
  char pattern[] = "/tmp/keyload-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  // The programs are copied in so that the second account can run them
  // wherever the build lives; they work on russ_key.tab in the current folder.
  const std::string copy = "cp '" TUTOR_BIN_DIR "/keyletters' '" TUTOR_BIN_DIR "/keysigns' '" +
                           dir + "/' && cp '" TUTOR_BIN_DIR "/russ_key.tab' '" + dir +
                           "/' && chmod 0666 '" + dir + "/russ_key.tab'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  {
    char key[16];
    std::snprintf(key, sizeof key, "key:%02X:00", kKey);
    std::ofstream(dir + "/keys") << key << "\nEnter\n";
  }
  ASSERT_EQ(::chmod((dir + "/keys").c_str(), 0644), 0);
  const Bytes start = Get(dir + "/russ_key.tab");
  ASSERT_EQ(start.size(), 768u);

  const bool twoAccounts = testing_support::CanSwitchAccount();
  const pid_t letters = ::fork();
  if (letters == 0)
    ::_exit(SaveInALoop(dir, "keyletters", seconds, start, dir + "/letters.counts"));
  const pid_t signs = ::fork();
  if (signs == 0) {
    auto body = [&] { return SaveInALoop(dir, "keysigns", seconds, start, dir + "/signs.counts"); };
    ::_exit(twoAccounts ? testing_support::RunAsOtherAccount(body) : body());
  }

  long reads = 0, partial = 0, missing = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const int fd = ::open((dir + "/russ_key.tab").c_str(), O_RDONLY);
    if (fd < 0) {
      ++missing;
      continue;
    }
    std::array<uint8_t, 1024> buf;
    ssize_t got = 0, n;
    while ((n = ::read(fd, buf.data() + got, buf.size() - got)) > 0) got += n;
    ::close(fd);
    ++reads;
    if (!Whole(Bytes(buf.begin(), buf.begin() + got), start)) ++partial;
  }
  for (pid_t writer : {letters, signs}) {
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  const Counts l = ReadCounts(dir + "/letters.counts"), s = ReadCounts(dir + "/signs.counts");
  std::printf(
      "%.0f s, %s: keyletters %ld saves (%ld failed), keysigns %ld saves (%ld failed); "
      "reader %ld reads, %ld not whole, %ld without a table\n",
      seconds, twoAccounts ? "two accounts" : "one account", l.saves, l.failed, s.saves, s.failed,
      reads, partial, missing);
  EXPECT_GT(l.saves, 0);
  EXPECT_GT(s.saves, 0);
  EXPECT_EQ(l.failed + s.failed, 0);
  EXPECT_EQ(l.notWholeAfterSuccess + s.notWholeAfterSuccess, 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(partial, 0);
  EXPECT_EQ(missing, 0);
  // Nothing but the table, the programs and the test's own files is left.
  std::string left;
  FILE* p = ::popen(("ls -A '" + dir +
                     "' | grep -v -x -e russ_key.tab -e keyletters -e keysigns "
                     "-e keys -e letters.counts -e signs.counts")
                        .c_str(),
                    "r");
  char line[256];
  while (p && std::fgets(line, sizeof line, p)) left += line;
  if (p) ::pclose(p);
  EXPECT_EQ(left, "");
  ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
