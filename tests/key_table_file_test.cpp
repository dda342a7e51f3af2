// Reading and the safe writing of russ_key.tab: short and missing files count
// as no table, and a failed write never leaves anything but the old file.
#include "setup/key_table_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dosfile.h"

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
    platform::InjectWriteFailure(0, 0);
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
  EXPECT_FALSE(Exists(KeyTableTemporaryName(path_)));
}

TEST_F(KeyTableFile, TemporaryFileLiesBesideTheTable) {
  EXPECT_EQ(KeyTableTemporaryName(path_), dir_ + "/russ_key.$$$");
  EXPECT_EQ(KeyTableTemporaryName("russ_key.tab"), "russ_key.$$$");
}

TEST_F(KeyTableFile, FailedWriteKeepsTheOldTable) {
  const Bytes old = Pattern(kKeyTableBytes, 42);
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  // The device fills up before the first byte, inside the first record, at a
  // record boundary, and one byte before the end.
  for (uint32_t after : {0u, 100u, 128u, 512u, 767u}) {
    SCOPED_TRACE(after);
    Put(path_, old);
    platform::InjectWriteFailure(101, after);
    EXPECT_FALSE(WriteKeyTableFile(path_, fresh.data()));
    platform::InjectWriteFailure(0, 0);
    EXPECT_EQ(Get(path_), old);
    EXPECT_FALSE(Exists(KeyTableTemporaryName(path_)));
  }
}

TEST_F(KeyTableFile, FullDeviceKeepsTheOldTable) {
  const Bytes old = Pattern(kKeyTableBytes, 42);
  Put(path_, old);
  // The scratch name leads to a device that takes no byte.
  ASSERT_EQ(::symlink("/dev/full", KeyTableTemporaryName(path_).c_str()), 0);
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  EXPECT_FALSE(WriteKeyTableFile(path_, fresh.data()));
  EXPECT_EQ(Get(path_), old);
  EXPECT_FALSE(Exists(KeyTableTemporaryName(path_)));
}

TEST_F(KeyTableFile, TableThatCannotBeReplacedStays) {
  // A directory in the table's place: the bytes are written but the rename fails.
  ASSERT_EQ(::mkdir(path_.c_str(), 0755), 0);
  Put(path_ + "/keep", Pattern(10, 1));
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  EXPECT_FALSE(WriteKeyTableFile(path_, fresh.data()));
  EXPECT_EQ(Get(path_ + "/keep"), Pattern(10, 1));
  EXPECT_FALSE(Exists(KeyTableTemporaryName(path_)));
}

TEST_F(KeyTableFile, DirectoryThatDoesNotExistFails) {
  const Bytes fresh = Pattern(kKeyTableBytes, 7);
  EXPECT_FALSE(WriteKeyTableFile(dir_ + "/no/such/russ_key.tab", fresh.data()));
}

}  // namespace
