// What lessonc writes and reads: a failed build leaves both old files, build and
// unpack write only files they create (no planted link is followed), unpack
// holds every section to the tutor's limit, invalid UTF-8 in a source is refused
// at its line and column, encode and decode share one limit, and nothing that
// is not a file is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "lessondata/lzhuf.h"
#include "tests/support/other_account.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int status = -1;
  std::string err;
};

class LessoncFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lessonc-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    src_ = dir_ / "src";
    out_ = dir_ / "out";
    fs::create_directories(src_);
    fs::create_directories(out_);
    Put(src_ / "menu.txt", "[M0]\nКурс.\n$.\nПервый.{one}\nВторой.{two}\n#\n");
    Put(src_ / "one.les", "@H\nПервый урок\n@T\nПервая страница.\n#\n");
    Put(src_ / "two.les", "@H\nВторой урок\n@T\nВторая страница.\n#\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string Get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // `prefix` goes before the command in the shell (ulimit, trap, setpriv).
  Result Lessonc(const std::string& args, const std::string& prefix = "") {
    const std::string cmd = prefix + " '" TUTOR_BIN_DIR "/lessonc' " + args + " 2>'" +
                            (dir_ / "err").string() + "' >/dev/null";
    const int raw = std::system(("bash -c \"" + cmd + "\"").c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = Get(dir_ / "err");
    return r;
  }
  std::string Build(const std::string& extra = "") {
    return "build --class 7 -o '" + out_.string() + "' '" + (src_ / "menu.txt").string() + "' '" +
           src_.string() + "'" + extra;
  }
  std::set<std::string> Names(const fs::path& d) const {
    std::set<std::string> n;
    for (const auto& e : fs::directory_iterator(d)) n.insert(e.path().filename().string());
    return n;
  }
  // A class whose files were built before, to see that a failed build keeps them.
  void OldClass() {
    Put(out_ / "700.ovl", "old menu");
    Put(out_ / "700.cod", "old lessons");
  }
  void ExpectOldClass() {
    EXPECT_EQ(Get(out_ / "700.ovl"), "old menu");
    EXPECT_EQ(Get(out_ / "700.cod"), "old lessons");
  }

  fs::path dir_, src_, out_;
};

TEST_F(LessoncFiles, BuildWritesBothFilesAndNothingElse) {
  OldClass();
  // The fixed scratch names of earlier versions are nothing to this one.
  fs::create_directory(out_ / "700.cod.tmp");
  fs::create_symlink(dir_ / "elsewhere", out_ / "700.ovl.tmp");
  const Result r = Lessonc(Build());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Get(out_ / "700.ovl"), "old menu");
  EXPECT_NE(Get(out_ / "700.cod"), "old lessons");
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  EXPECT_EQ(Names(out_),
            (std::set<std::string>{"700.cod", "700.cod.tmp", "700.ovl", "700.ovl.tmp"}));
}

TEST_F(LessoncFiles, FailedBuildLeavesBothOldFilesAndNoScratch) {
  struct Case {
    const char* what;
    std::string prefix;
    void (*spoil)(const fs::path& out);
  };
  // The device takes 1 KB a file: the menu file fits, the lesson file does not
  // (SIGXFSZ ignored, so that the write fails as on a full disk).
  std::string big = "@H\nДлинный урок\n";
  for (int i = 0; i < 400; ++i)
    big += (i % 4 == 0 ? "@T\n" : "") + std::string("Строка ") + std::to_string(i * 7919 % 10007) +
           " длинного урока.\n" + (i % 4 == 3 ? "#\n" : "");
  Put(src_ / "two.les", big);
  const Case cases[] = {
      {"full disk", "trap '' XFSZ; ulimit -f 1;", [](const fs::path&) {}},
      {"folder in the lesson file's place", "",
       [](const fs::path& out) {
         fs::remove(out / "700.cod");
         fs::create_directory(out / "700.cod");
       }},
      {"folder in the menu file's place", "",
       [](const fs::path& out) {
         fs::remove(out / "700.ovl");
         fs::create_directory(out / "700.ovl");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_);
    fs::create_directories(out_);
    OldClass();
    c.spoil(out_);
    const std::set<std::string> before = Names(out_);
    const Result r = Lessonc(Build(), c.prefix);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("lessonc: " + out_.string() + "/700."), std::string::npos) << r.err;
    if (fs::is_regular_file(out_ / "700.ovl")) {
      EXPECT_EQ(Get(out_ / "700.ovl"), "old menu");
    }
    if (fs::is_regular_file(out_ / "700.cod")) {
      EXPECT_EQ(Get(out_ / "700.cod"), "old lessons");
    }
    EXPECT_EQ(Names(out_), before);  // no scratch file left
  }
}

// Another account can write the output folder and plants links in it.
TEST_F(LessoncFiles, BuildAndUnpackRefusePlantedLinks) {
  const fs::path victim = dir_ / "victim";
  Put(victim, "precious");
  ASSERT_EQ(Lessonc(Build()).status, 0);
  const std::string unpackArgs = "unpack '" + (out_ / "700.ovl").string() + "' '" +
                                 (out_ / "700.cod").string() + "' '" + (dir_ / "back").string() +
                                 "'";
  struct Case {
    const char* what;
    fs::path link;
    std::string args;
  };
  const Case cases[] = {
      {"build: menu file", out_ / "700.ovl", Build()},
      {"build: lesson file", out_ / "700.cod", Build()},
      {"unpack: menu source", dir_ / "back" / "menu.txt", unpackArgs},
      {"unpack: lesson source", dir_ / "back" / "lesson-02.les", unpackArgs},
      {"encode: output", dir_ / "one.sec",
       "encode '" + (src_ / "one.les").string() + "' '" + (dir_ / "one.sec").string() + "'"},
  };
  const bool twoAccounts = testing_support::CanSwitchAccount();
  fs::create_directories(dir_ / "back");
  if (twoAccounts)
    for (const fs::path& d : {dir_, out_, dir_ / "back"}) fs::permissions(d, fs::perms::all);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string saved = fs::is_regular_file(c.link) ? Get(c.link) : "";
    fs::remove(c.link);
    const std::string link = c.link.string(), target = victim.string();
    if (twoAccounts) {
      ASSERT_EQ(testing_support::RunAsOtherAccount(
                    [&] { return ::symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1; }),
                0);
    } else {
      fs::create_symlink(victim, c.link);
    }
    const Result r = Lessonc(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.link.string()), std::string::npos) << r.err;
    EXPECT_EQ(Get(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(c.link));
    fs::remove(c.link);
    if (!saved.empty()) Put(c.link, saved);
    for (const auto& e : fs::directory_iterator(dir_ / "back")) fs::remove(e.path());
  }
  // Where the link leads nowhere, unpack would have made the file it names.
  fs::create_symlink(dir_ / "made", dir_ / "back" / "menu.txt");
  EXPECT_EQ(Lessonc(unpackArgs).status, 1);
  EXPECT_FALSE(fs::exists(dir_ / "made"));
}

// One section of `script` with any stated length.
std::string Section(const std::string& script, uint32_t stated) {
  const auto* p = reinterpret_cast<const uint8_t*>(script.data());
  const std::vector<uint8_t> code = lzhuf::Encode(p, script.size());
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((stated >> (8 * i)) & 0xFF));
  out.append(code.begin(), code.end());
  return out;
}

TEST_F(LessoncFiles, UnpackHoldsEverySectionToTheTutorsLimit) {
  // A small class whose menu names twenty sections stating 60 MB each.
  std::string menu = "[M0]\r\nKurs.\r\n$.\r\n";
  std::string lessons;
  for (int i = 0; i < 20; ++i) {
    menu += "L" + std::to_string(i) + "." + std::to_string(lessons.size()) + "\r\n";
    lessons += Section("@H\r\nx\r\n", 60u << 20);
  }
  menu += "#\r\n";
  Put(dir_ / "bomb.ovl", Section(menu, static_cast<uint32_t>(menu.size())));
  Put(dir_ / "bomb.cod", lessons);
  ASSERT_LT(fs::file_size(dir_ / "bomb.ovl") + fs::file_size(dir_ / "bomb.cod"), 1000u);
  Result r = Lessonc("unpack '" + (dir_ / "bomb.ovl").string() + "' '" +
                     (dir_ / "bomb.cod").string() + "' '" + (dir_ / "back").string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("states 62914560 bytes; the tutor reads at most 32767 bytes of a section"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "back" / "menu.txt"));
  // A menu file stating more than the limit is refused the same way.
  Put(dir_ / "bomb.ovl", Section(menu, 40000));
  r = Lessonc("unpack '" + (dir_ / "bomb.ovl").string() + "' '" + (dir_ / "bomb.cod").string() +
              "' '" + (dir_ / "back").string() + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("menu file: the section at byte 0 states 40000 bytes"), std::string::npos)
      << r.err;
}

TEST_F(LessoncFiles, EncodeAndDecodeShareOneLimit) {
  Put(dir_ / "most", std::string(32767, 'a'));
  Put(dir_ / "over", std::string(32768, 'a'));
  const std::string d = dir_.string();
  EXPECT_EQ(Lessonc("encode '" + d + "/most' '" + d + "/most.sec'").status, 0);
  EXPECT_EQ(Lessonc("decode '" + d + "/most.sec'").status, 0);
  Result r = Lessonc("encode '" + d + "/over' '" + d + "/over.sec'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("holds 32768 bytes; the tutor reads at most 32767"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "over.sec"));
  Put(dir_ / "over.sec", Section(std::string(10, 'a'), 32768));
  r = Lessonc("decode '" + d + "/over.sec'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("states 32768 bytes; the tutor reads at most 32767"), std::string::npos)
      << r.err;
}

TEST_F(LessoncFiles, InvalidUtf8IsRefusedAtItsLineAndColumn) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"overlong slash", "\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"surrogate half", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"truncated", "\xD0"},
      {"stray continuation", "\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(src_ / "two.les", "@H\nВторой урок\n@T\nАб" + c.bytes + "в.\n#\n");
    fs::remove(out_ / "700.ovl");
    const Result r = Lessonc(Build());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find((src_ / "two.les").string() + ":4:3: error: the byte \\x"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("is not UTF-8"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out_ / "700.ovl"));
  }
}

TEST_F(LessoncFiles, ReadsOnlyFiles) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  const std::string d = dir_.string();
  struct Case {
    const char* what;
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"encode /dev/zero", "encode /dev/zero '" + d + "/z.sec'", "/dev/zero: is a device"},
      {"decode a FIFO", "decode '" + d + "/fifo'", "fifo: is a FIFO"},
      {"build with a FIFO for a lesson",
       "build --class 7 -o '" + out_.string() + "' '" + (src_ / "menu.txt").string() + "' '" + d +
           "/fifo'",
       "fifo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = Lessonc(c.args, "timeout 20");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
