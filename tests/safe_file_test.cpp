// Replacing files in shared folders: whole files only, no link or odd file
// followed, old files kept on every failure, the folder lock, stale scratch.
#include "safefile/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/other_account.h"

namespace {

class SafeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/safefile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    target_ = dir_ + "/table.dat";
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every name in the folder, so that a test sees any scratch file left over.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const std::string& line : Lines("ls -A '" + dir_ + "'")) names.insert(line);
    return names;
  }
  static std::vector<std::string> Lines(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) {
      std::string s = buf;
      if (!s.empty() && s.back() == '\n') s.pop_back();
      out.push_back(s);
    }
    if (p) ::pclose(p);
    return out;
  }
  static struct stat LStat(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
  }

  std::string dir_, target_;
};

TEST_F(SafeFile, ReplacesWholeFileAndKeepsItsPermissions) {
  ASSERT_TRUE(safefile::ReplaceFile(target_, "first").ok());
  EXPECT_EQ(Get(target_), "first");
  ASSERT_EQ(::chmod(target_.c_str(), 0640), 0);
  const ino_t before = LStat(target_).st_ino;
  ASSERT_TRUE(safefile::ReplaceFile(target_, "second, longer").ok());
  EXPECT_EQ(Get(target_), "second, longer");
  EXPECT_EQ(LStat(target_).st_mode & 07777, 0640u);
  EXPECT_NE(LStat(target_).st_ino, before);  // a new file renamed over, not rewritten in place
  EXPECT_EQ(Names(), std::set<std::string>{"table.dat"});
}

TEST_F(SafeFile, ScratchNamesAreUnpredictableAndBesideTheTarget) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    safefile::ScratchFile f;
    ASSERT_TRUE(f.Open(target_).ok());
    EXPECT_EQ(safefile::FolderOf(f.scratchPath()), dir_);
    EXPECT_EQ(f.scratchPath().rfind(target_ + ".", 0), 0u) << f.scratchPath();
    seen.insert(f.scratchPath());
  }
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_TRUE(Names().empty());  // discarded scratch files are gone
}

TEST_F(SafeFile, RefusesTargetsThatAreNotRegularFiles) {
  const std::string elsewhere = dir_ + "/elsewhere";
  Put(elsewhere, "precious");
  struct Case {
    const char* what;
    void (*make)(const std::string& target, const std::string& elsewhere);
    const char* says;
  };
  const Case cases[] = {
      {"link to a file", [](auto& t, auto& e) { ASSERT_EQ(::symlink(e.c_str(), t.c_str()), 0); },
       "symbolic link"},
      {"dangling link", [](auto& t, auto&) { ASSERT_EQ(::symlink("nowhere", t.c_str()), 0); },
       "symbolic link"},
      {"FIFO", [](auto& t, auto&) { ASSERT_EQ(::mkfifo(t.c_str(), 0666), 0); }, "FIFO"},
      {"folder", [](auto& t, auto&) { ASSERT_EQ(::mkdir(t.c_str(), 0755), 0); }, "folder"},
      {"socket",
       [](auto& t, auto&) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", t.c_str());
         ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
         ::close(s);
       },
       "socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(target_, elsewhere);
    const struct stat before = LStat(target_);
    const safefile::Status s = safefile::ReplaceFile(target_, "new");
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message.find(c.says), std::string::npos) << s.message;
    EXPECT_NE(s.message.find(target_), std::string::npos) << s.message;
    EXPECT_FALSE(safefile::CheckTarget(target_).ok());
    EXPECT_EQ(LStat(target_).st_ino, before.st_ino);  // still the same thing
    EXPECT_EQ(Get(elsewhere), "precious");
    EXPECT_EQ(Names(), (std::set<std::string>{"elsewhere", "table.dat"}));
    std::system(("rm -rf '" + target_ + "'").c_str());
  }
}

TEST_F(SafeFile, FailedWriteKeepsTheOldFileAndLeavesNoScratch) {
  Put(target_, "old");
  // The device takes only 100 bytes of the file: a full disk, as far as the writer sees.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const safefile::Status s = safefile::ReplaceFile(target_, std::string(200, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.error, EFBIG);
  EXPECT_EQ(Get(target_), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"table.dat"});
}

TEST_F(SafeFile, FilesThatBelongTogetherAreReplacedOnlyWhenAllAreWritten) {
  const std::string a = dir_ + "/700.ovl", b = dir_ + "/700.cod";
  Put(a, "old ovl");
  // The second target cannot be replaced: both old files stay, no scratch is left.
  ASSERT_EQ(::mkdir(b.c_str(), 0755), 0);
  EXPECT_FALSE(safefile::ReplaceFiles({{a, "new ovl"}, {b, "new cod"}}).ok());
  EXPECT_EQ(Get(a), "old ovl");
  EXPECT_EQ(Names(), (std::set<std::string>{"700.cod", "700.ovl"}));
  ASSERT_EQ(::rmdir(b.c_str()), 0);
  Put(b, "old cod");
  ASSERT_TRUE(safefile::ReplaceFiles({{a, "new ovl"}, {b, "new cod"}}).ok());
  EXPECT_EQ(Get(a), "new ovl");
  EXPECT_EQ(Get(b), "new cod");
  EXPECT_EQ(Names(), (std::set<std::string>{"700.cod", "700.ovl"}));
}

TEST_F(SafeFile, CreateNewFileRefusesWhatIsThere) {
  const std::string elsewhere = dir_ + "/elsewhere";
  Put(elsewhere, "precious");
  const std::string path = dir_ + "/menu.txt";
  ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0);
  safefile::Status s = safefile::CreateNewFile(path, "menu");
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message.find("symbolic link"), std::string::npos) << s.message;
  EXPECT_EQ(Get(elsewhere), "precious");
  ::unlink(path.c_str());
  EXPECT_TRUE(safefile::CreateNewFile(path, "menu").ok());
  EXPECT_EQ(Get(path), "menu");
  EXPECT_FALSE(safefile::CreateNewFile(path, "again").ok());
  EXPECT_EQ(Get(path), "menu");
}

TEST_F(SafeFile, StaleScratchOfThisTargetIsRemovedAndNothingElse) {
  const std::string keep[] = {"table.dat",
                              "table.dat.tmp",
                              "table.dat.ab.tmp",
                              "table.dat.abcdef.new",
                              "other.dat.abcdef.tmp",
                              "table.dat.abcdefg.tmp"};
  for (const std::string& name : keep) Put(dir_ + "/" + name, "x");
  const std::string elsewhere = dir_ + "/elsewhere";
  Put(elsewhere, "precious");
  Put(dir_ + "/table.dat.Ab3xYz.tmp", "stale");
  ASSERT_EQ(::symlink(elsewhere.c_str(), (dir_ + "/table.dat.LINK00.tmp").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir_ + "/table.dat.fifo00.tmp").c_str(), 0666), 0);
  ASSERT_EQ(::mkdir((dir_ + "/table.dat.folder.tmp").c_str(), 0755), 0);
  EXPECT_EQ(safefile::RemoveStaleScratch(target_), 3);
  std::set<std::string> expected(std::begin(keep), std::end(keep));
  expected.insert({"elsewhere", "table.dat.folder.tmp"});
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(Get(elsewhere), "precious");  // the link went, not what it pointed at
}

TEST_F(SafeFile, ReadingRefusesFifosDevicesAndFolders) {
  Put(target_, "data");
  safefile::Status s;
  const int fd = safefile::OpenRegularForReading(target_, s);
  ASSERT_GE(fd, 0) << s.message;
  char buf[8];
  EXPECT_EQ(::read(fd, buf, sizeof buf), 4);  // blocking reads again
  ::close(fd);
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir_}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(safefile::OpenRegularForReading(path, s), -1);
    EXPECT_NE(s.message.find(path), std::string::npos) << s.message;
  }
  EXPECT_EQ(safefile::OpenRegularForReading(dir_ + "/missing", s), -1);
  EXPECT_EQ(s.error, ENOENT);
}

TEST_F(SafeFile, FolderLockMakesTheSecondHolderWait) {
  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    safefile::FolderLock lock;
    char c = lock.Acquire(dir_).ok() ? 'y' : 'n';
    [[maybe_unused]] ssize_t w = ::write(toParent[1], &c, 1);
    [[maybe_unused]] ssize_t r = ::read(toChild[0], &c, 1);  // hold until told
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  safefile::FolderLock mine;
  const safefile::Status s = mine.Acquire(dir_, 100);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.error, EWOULDBLOCK);
  EXPECT_NE(s.message.find("another program"), std::string::npos) << s.message;
  EXPECT_FALSE(mine.held());
  ASSERT_EQ(::write(toChild[1], "x", 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(mine.Acquire(dir_, 100).ok());
  EXPECT_TRUE(mine.held());
  mine.Release();
  EXPECT_FALSE(mine.Acquire(dir_ + "/missing").ok());
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

// Two accounts: the other one can write the folder and plants what it likes.
TEST_F(SafeFile, LinksPlantedByAnotherAccountLeadNowhere) {
  SKIP_UNLESS_ROOT();
  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);  // shared, and not sticky
  const std::string victim = dir_ + "/victim";
  Put(victim, "root's file");
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  const std::string t = target_, v = victim;
  ASSERT_EQ(testing_support::RunAsOtherAccount(
                [&] { return ::symlink(v.c_str(), t.c_str()) == 0 ? 0 : 1; }),
            0);
  EXPECT_FALSE(safefile::ReplaceFile(target_, "new").ok());
  EXPECT_EQ(Get(victim), "root's file");
  EXPECT_TRUE(S_ISLNK(LStat(target_).st_mode));

  // A regular file of the other account is replaced by one it still owns.
  ::unlink(target_.c_str());
  ASSERT_EQ(testing_support::RunAsOtherAccount(
                [&] { return safefile::ReplaceFile(t, "theirs").ok() ? 0 : 1; }),
            0);
  ASSERT_TRUE(safefile::ReplaceFile(target_, "replaced").ok());
  EXPECT_EQ(Get(target_), "replaced");
  EXPECT_EQ(LStat(target_).st_uid, testing_support::kOtherUid);
}

}  // namespace
