// Reading and the safe writing of russ_key.tab: short and missing files count
// as no table, and a failed write never leaves anything but the old file.
#include "setup/key_table_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosfile.h"
#include "safefile/safe_file.h"
#include "tests/support/other_account.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test works in a scratch directory of its own.
class KeyTableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keytable-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/russ_key.tab";
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

  static Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
  }
  static void Put(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  static Bytes Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static bool IsRegular(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    DIR* d = ::opendir(dir_.c_str());
    while (const dirent* e = d ? ::readdir(d) : nullptr)
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    if (d) ::closedir(d);
    return names;
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }

  std::string dir_, path_;
};

TEST_F(KeyTableFile, ReadsOnlyAWholeTable) {
  struct Case {
    size_t size;
    bool readable;
  };
  const Case cases[] = {{0, false},  {1, false},  {128, false}, {767, false},
                        {768, true}, {769, true}, {2000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const Bytes content = Pattern(c.size, 3);
    Put(path_, content);
    Bytes table(kKeyTableBytes, 0x55);
    EXPECT_EQ(ReadKeyTableFile(path_, table.data()), c.readable);
    if (c.readable)
      EXPECT_EQ(table, Bytes(content.begin(), content.begin() + kKeyTableBytes));
    else
      EXPECT_EQ(table, Bytes(kKeyTableBytes, 0x55));  // a short file changes nothing
  }
}

TEST_F(KeyTableFile, MissingFileOrDirectoryIsNoTable) {
  Bytes table(kKeyTableBytes, 0x55);
  EXPECT_FALSE(ReadKeyTableFile(path_, table.data()));
  ASSERT_EQ(::mkdir(path_.c_str(), 0755), 0);
  EXPECT_FALSE(ReadKeyTableFile(path_, table.data()));
  EXPECT_EQ(table, Bytes(kKeyTableBytes, 0x55));
}

TEST_F(KeyTableFile, WritesAllBytesAndReplacesTheOldFile) {
  const Bytes fresh = Pattern(kKeyTableBytes, 11);
  ASSERT_TRUE(WriteKeyTableFile(path_, fresh.data()));  // no file before
  EXPECT_EQ(Get(path_), fresh);
  Put(path_, Pattern(2000, 1));  // an old, overlong file is replaced by exactly 768 bytes
  const Bytes next = Pattern(kKeyTableBytes, 99);
  ASSERT_TRUE(WriteKeyTableFile(path_, next.data()));
  EXPECT_EQ(Get(path_), next);
  EXPECT_EQ(Names(), std::set<std::string>{"russ_key.tab"});
}

TEST_F(KeyTableFile, LegacyScratchNameLiesBesideTheTable) {
  EXPECT_EQ(LegacyKeyTableScratchName(path_), dir_ + "/russ_key.$$$");
  EXPECT_EQ(LegacyKeyTableScratchName("russ_key.tab"), "russ_key.$$$");
}

TEST_F(KeyTableFile, FullDeviceKeepsTheOldTable) {
  const Bytes old = Pattern(kKeyTableBytes, 42);
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  // The device fills up before the first byte, inside the first record, at a
  // record boundary, and one byte before the end.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  for (rlim_t after : {0u, 100u, 128u, 512u, 767u}) {
    SCOPED_TRACE(after);
    Put(path_, old);
    struct rlimit small = saved;
    small.rlim_cur = after;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string why;
    const bool written = WriteKeyTableFile(path_, fresh.data(), &why);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
    EXPECT_EQ(Get(path_), old);
    EXPECT_EQ(Names(), std::set<std::string>{"russ_key.tab"});
  }
  ::signal(SIGXFSZ, oldHandler);
}

// What a killed run, an earlier version or another account left at the scratch
// names: links, FIFOs and files there change nothing and are cleared away.
TEST_F(KeyTableFile, WhatLiesAtScratchNamesIsClearedAndLeadsNowhere) {
  const std::string elsewhere = dir_ + "/elsewhere";
  const std::string legacy = LegacyKeyTableScratchName(path_);
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"link to another file", [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), legacy.c_str()), 0); }},
      {"link to the table itself",
       [&] { ASSERT_EQ(::symlink("russ_key.tab", legacy.c_str()), 0); }},
      {"link to a full device", [&] { ASSERT_EQ(::symlink("/dev/full", legacy.c_str()), 0); }},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(legacy.c_str(), 0666), 0); }},
      {"half a table", [&] { Put(legacy, Pattern(300, 5)); }},
      {"scratch of a killed run", [&] { Put(path_ + ".Ab3xYz.tmp", Pattern(300, 5)); }},
      {"linked scratch of a killed run",
       [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), (path_ + ".Zz9q0W.tmp").c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(elsewhere, Pattern(100, 1));
    Put(path_, Pattern(kKeyTableBytes, 42));
    c.plant();
    const Bytes fresh = Pattern(kKeyTableBytes, 7);
    ASSERT_TRUE(WriteKeyTableFile(path_, fresh.data()));
    EXPECT_TRUE(IsRegular(path_));
    EXPECT_EQ(Get(path_), fresh);
    EXPECT_EQ(Get(elsewhere), Pattern(100, 1));
    EXPECT_EQ(Names(), (std::set<std::string>{"elsewhere", "russ_key.tab"}));
  }
}

TEST_F(KeyTableFile, TableThatIsNotARegularFileIsRefused) {
  const std::string elsewhere = dir_ + "/elsewhere";
  Put(elsewhere, Pattern(kKeyTableBytes, 1));
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  std::string why;
  ASSERT_EQ(::symlink("elsewhere", path_.c_str()), 0);
  Bytes table(kKeyTableBytes, 0x55);
  EXPECT_TRUE(ReadKeyTableFile(path_, table.data()));  // reading follows the link
  EXPECT_FALSE(WriteKeyTableFile(path_, fresh.data(), &why));
  EXPECT_EQ(why, path_ + ": is a symbolic link; it is not written through");
  EXPECT_EQ(Get(elsewhere), Pattern(kKeyTableBytes, 1));
  ASSERT_EQ(::unlink(path_.c_str()), 0);
  // A FIFO neither hangs the reader nor the writer.
  ASSERT_EQ(::mkfifo(path_.c_str(), 0666), 0);
  EXPECT_FALSE(ReadKeyTableFile(path_, table.data()));
  EXPECT_FALSE(WriteKeyTableFile(path_, fresh.data(), &why));
  EXPECT_EQ(why, path_ + ": is a FIFO, not a regular file");
  EXPECT_EQ(Names(), (std::set<std::string>{"elsewhere", "russ_key.tab"}));
}

TEST_F(KeyTableFile, KeepsThePermissionsOfTheOldTable) {
  Put(path_, Pattern(kKeyTableBytes, 42));
  ASSERT_EQ(::chmod(path_.c_str(), 0664), 0);
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  ASSERT_TRUE(WriteKeyTableFile(path_, fresh.data()));
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

// A second setup program saving meanwhile waits for the first to finish.
TEST_F(KeyTableFile, SecondSaveWaitsForTheFolderLock) {
  const Bytes old = Pattern(kKeyTableBytes, 42);
  Put(path_, old);
  int locked[2], release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    safefile::FolderLock lock;
    char c = lock.Acquire(dir_).ok() ? 'y' : 'n';
    [[maybe_unused]] ssize_t w = ::write(locked[1], &c, 1);
    [[maybe_unused]] ssize_t r = ::read(release[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(locked[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  bool written = false;
  std::thread saver([&] { written = WriteKeyTableFile(path_, fresh.data()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Get(path_), old);  // nothing happens while the other holds the lock
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  saver.join();
  ::waitpid(holder, nullptr, 0);
  EXPECT_TRUE(written);
  EXPECT_EQ(Get(path_), fresh);
  for (int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);
}

// Two accounts: the other one can write the folder and plants links in it.
TEST_F(KeyTableFile, LinksPlantedByAnotherAccountAreNotWritten) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);  // shared, not sticky
  const std::string victim = dir_ + "/victim";
  Put(victim, Pattern(100, 1));
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  const std::string legacy = LegacyKeyTableScratchName(path_), table = path_, v = victim;
  Put(path_, Pattern(kKeyTableBytes, 42));
  ASSERT_EQ(testing_support::RunAsOtherAccount(
                [&] { return ::symlink(v.c_str(), legacy.c_str()) == 0 ? 0 : 1; }),
            0);
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  ASSERT_TRUE(WriteKeyTableFile(path_, fresh.data()));
  EXPECT_EQ(Get(victim), Pattern(100, 1));
  EXPECT_TRUE(IsRegular(path_));
  EXPECT_EQ(Get(path_), fresh);
  // The table itself swapped for a link by the other account: refused.
  ASSERT_EQ(testing_support::RunAsOtherAccount([&] {
              return ::unlink(table.c_str()) == 0 && ::symlink(v.c_str(), table.c_str()) == 0 ? 0
                                                                                              : 1;
            }),
            0);
  EXPECT_FALSE(WriteKeyTableFile(path_, fresh.data()));
  EXPECT_EQ(Get(victim), Pattern(100, 1));
}

// A folder the other account may enter and write but not list (a drop box):
// no lock can be taken there, and the table is still replaced whole.
TEST_F(KeyTableFile, FolderThatCannotBeReadIsStillWritten) {
  SKIP_UNLESS_ROOT();
  Put(path_, Pattern(kKeyTableBytes, 42));
  ASSERT_EQ(::chmod(path_.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0733), 0);
  const std::string table = path_;
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  EXPECT_EQ(testing_support::RunAsOtherAccount([&] {
              std::string why;
              if (WriteKeyTableFile(table, fresh.data(), &why)) return 0;
              std::fprintf(stderr, "%s\n", why.c_str());
              return 1;
            }),
            0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
  EXPECT_EQ(Get(path_), fresh);
  EXPECT_EQ(Names(), std::set<std::string>{"russ_key.tab"});
}

TEST_F(KeyTableFile, TableThatCannotBeReplacedStays) {
  // A directory in the table's place is refused before anything is written.
  ASSERT_EQ(::mkdir(path_.c_str(), 0755), 0);
  Put(path_ + "/keep", Pattern(10, 1));
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  EXPECT_FALSE(WriteKeyTableFile(path_, fresh.data()));
  EXPECT_EQ(Get(path_ + "/keep"), Pattern(10, 1));
  EXPECT_EQ(Names(), std::set<std::string>{"russ_key.tab"});
}

TEST_F(KeyTableFile, DirectoryThatDoesNotExistFails) {
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  EXPECT_FALSE(WriteKeyTableFile(dir_ + "/no/such/russ_key.tab", fresh.data()));
}

}  // namespace
