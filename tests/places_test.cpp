// Where the programs find their files: the search orders as a table of which
// file wins where, the settings files, and the same orders on real folders.
#include "platform/places.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/dosfile.h"

namespace fs = std::filesystem;

namespace {

// Every place filled in, so that each row only says which files are there.
platform::SearchInputs AllPlaces() {
  platform::SearchInputs in;
  in.programDir = "/opt/t/bin/";
  in.installedDir = "/opt/t/share/russtutor";
  in.compiledDir = "/usr/share/russtutor";
  in.userConfigDir = "/home/u/.config/russtutor";
  in.systemConfigDir = "/etc/russtutor";
  return in;
}

struct DataCase {
  const char* what;
  const char* option;   // --data
  const char* env;      // TUTOR_DATA
  const char* setting;  // data =
  std::set<std::string> present;
  const char* wins;  // "" : none is there
};

class DataSearch : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataSearch, FirstPlaceHoldingTheFileWins) {
  const DataCase& c = GetParam();
  platform::SearchInputs in = AllPlaces();
  in.dataOption = c.option;
  in.dataEnvironment = c.env;
  in.dataSetting = c.setting;
  const auto exists = [&](const std::string& p) { return c.present.count(p) > 0; };
  EXPECT_EQ(platform::FirstExisting(platform::DataFileCandidates(in, "500.ovl"), exists), c.wins)
      << c.what;
}

const std::string kOwn = "/opt/t/bin/500.ovl", kInstalled = "/opt/t/share/russtutor/500.ovl",
                  kCompiled = "/usr/share/russtutor/500.ovl", kOption = "/srv/c/500.ovl",
                  kEnv = "/srv/e/500.ovl", kSetting = "/srv/s/500.ovl";

INSTANTIATE_TEST_SUITE_P(
    Table, DataSearch,
    ::testing::Values(
        DataCase{"own folder first", "", "", "", {kOwn, kInstalled, kCompiled}, kOwn.c_str()},
        DataCase{
            "then the installed folder", "", "", "", {kInstalled, kCompiled}, kInstalled.c_str()},
        DataCase{"then the compiled-in folder", "", "", "", {kCompiled}, kCompiled.c_str()},
        DataCase{"nowhere", "", "", "", {}, ""},
        DataCase{"--data over all",
                 "/srv/c",
                 "/srv/e",
                 "/srv/s",
                 {kOption, kEnv, kSetting, kOwn},
                 kOption.c_str()},
        DataCase{"--data alone: no falling back", "/srv/c", "", "", {kOwn, kInstalled}, ""},
        DataCase{"TUTOR_DATA over the setting",
                 "",
                 "/srv/e",
                 "/srv/s",
                 {kEnv, kSetting, kOwn},
                 kEnv.c_str()},
        DataCase{"TUTOR_DATA alone", "", "/srv/e/", "", {kOwn}, ""},
        DataCase{"the setting over the own folder",
                 "",
                 "",
                 "/srv/s",
                 {kSetting, kOwn},
                 kSetting.c_str()}),
    [](const auto& param) { return "Row" + std::to_string(param.index); });

struct KeyCase {
  const char* what;
  const char* option;   // --keys
  const char* setting;  // keys =
  std::set<std::string> present;
  const char* wins;
};

class KeySearch : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySearch, FirstPlaceHoldingTheTableWins) {
  const KeyCase& c = GetParam();
  platform::SearchInputs in = AllPlaces();
  in.keysOption = c.option;
  in.keysSetting = c.setting;
  const auto exists = [&](const std::string& p) { return c.present.count(p) > 0; };
  EXPECT_EQ(platform::FirstExisting(platform::KeyTableCandidates(in), exists), c.wins) << c.what;
}

const std::string kKeyOwn = "/opt/t/bin/russ_key.tab",
                  kKeyUser = "/home/u/.config/russtutor/russ_key.tab",
                  kKeySystem = "/etc/russtutor/russ_key.tab",
                  kKeyInstalled = "/opt/t/share/russtutor/russ_key.tab",
                  kKeyCompiled = "/usr/share/russtutor/russ_key.tab", kKeyOption = "/tmp/k.tab",
                  kKeySetting = "/srv/k.tab";

INSTANTIATE_TEST_SUITE_P(
    Table, KeySearch,
    ::testing::Values(
        KeyCase{"own folder first",
                "",
                "",
                {kKeyOwn, kKeyUser, kKeySystem, kKeyInstalled},
                kKeyOwn.c_str()},
        KeyCase{"then the user's", "", "", {kKeyUser, kKeySystem, kKeyInstalled}, kKeyUser.c_str()},
        KeyCase{"then the system's", "", "", {kKeySystem, kKeyInstalled}, kKeySystem.c_str()},
        KeyCase{"then the installed default",
                "",
                "",
                {kKeyInstalled, kKeyCompiled},
                kKeyInstalled.c_str()},
        KeyCase{"then the compiled-in default", "", "", {kKeyCompiled}, kKeyCompiled.c_str()},
        KeyCase{"--keys over all",
                "/tmp/k.tab",
                "/srv/k.tab",
                {kKeyOption, kKeySetting, kKeyOwn},
                kKeyOption.c_str()},
        KeyCase{"--keys alone", "/tmp/k.tab", "", {kKeyOwn}, ""},
        KeyCase{"the setting over the own folder",
                "",
                "/srv/k.tab",
                {kKeySetting, kKeyOwn},
                kKeySetting.c_str()}),
    [](const auto& param) { return "Row" + std::to_string(param.index); });

TEST(KeySearch, NamedCourseFolderComesBeforeTheInstalledDefault) {
  platform::SearchInputs in = AllPlaces();
  in.dataOption = "/srv/c";
  EXPECT_EQ(platform::KeyTableCandidates(in),
            (std::vector<std::string>{kKeyOwn, kKeyUser, kKeySystem, "/srv/c/russ_key.tab",
                                      kKeyInstalled, kKeyCompiled}));
}

TEST(DataSearch, AnInstallInsideTheBuildFolderIsNotListedTwice) {
  platform::SearchInputs in;
  in.programDir = "/usr/share/russtutor/";
  in.installedDir = "/usr/share/russtutor";
  in.compiledDir = "/usr/share/russtutor";
  EXPECT_EQ(platform::DataFileCandidates(in, "500.ovl"),
            std::vector<std::string>{"/usr/share/russtutor/500.ovl"});
}

// ---------------------------------------------------------------- settings files

TEST(Settings, KeyValueLinesCommentsAndWarnings) {
  platform::Settings s;
  std::vector<std::string> warnings;
  platform::ParseSettings(
      "# the school's settings\n"
      "\n"
      "results = /srv/results\n"
      "  data=course  \r\n"
      "colour = blue\n"
      "no equals sign\n"
      "keys =\n",
      "/etc/russtutor/tutor.conf", s, warnings);
  EXPECT_EQ(s,
            (platform::Settings{{"results", "/srv/results"}, {"data", "/etc/russtutor/course"}}));
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0],
            "/etc/russtutor/tutor.conf:5: unknown key 'colour' (known: data, keys, results), "
            "skipped");
  EXPECT_EQ(warnings[1], "/etc/russtutor/tutor.conf:6: not a `key = value` line, skipped");
  EXPECT_EQ(warnings[2], "/etc/russtutor/tutor.conf:7: 'keys' has no value, skipped");
}

TEST(Settings, LaterFileWins) {
  platform::Settings s;
  std::vector<std::string> warnings;
  platform::ParseSettings("results = /a\ndata = /d\n", "/etc/russtutor/tutor.conf", s, warnings);
  platform::ParseSettings("results = /b\n", "/home/u/.config/russtutor/tutor.conf", s, warnings);
  EXPECT_EQ(s.at("results"), "/b");
  EXPECT_EQ(s.at("data"), "/d");
  EXPECT_TRUE(warnings.empty());
}

// ---------------------------------------------------------------- real folders

class RealPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/places-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* d : {"prefix/bin", "prefix/share/russtutor", "xdg/russtutor", "other"})
      fs::create_directories(root_ / d);
    fs::copy_file(TUTOR_BIN_DIR "/tutor", root_ / "prefix/bin/tutor");
    // A link to the program elsewhere still finds the installation it points into.
    fs::create_symlink(root_ / "prefix/bin/tutor", root_ / "other/tutor");
    oldXdg_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
    unsetenv("TUTOR_DATA");
  }
  void TearDown() override {
    platform::SetDataOption("");
    platform::SetKeysOption("");
    platform::SetProgramPath("");
    platform::ClearSettings();
    if (oldXdg_.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
    fs::remove_all(root_);
  }
  void Touch(const std::string& rel, const std::string& text = "x") {
    std::ofstream(root_ / rel) << text;
  }
  std::string At(const std::string& rel) { return (root_ / rel).lexically_normal().string(); }

  fs::path root_;
  std::string oldXdg_;
};

TEST_F(RealPlaces, InstalledDataFoundFromTheProgramsOwnPlace) {
  Touch("prefix/share/russtutor/500.ovl");
  Touch("prefix/share/russtutor/russ_key.tab");
  platform::SetProgramPath(At("other/tutor"));
  EXPECT_EQ(platform::DataFilePath("500.ovl"), At("prefix/share/russtutor/500.ovl"));
  EXPECT_EQ(platform::KeyTablePath(), At("prefix/share/russtutor/russ_key.tab"));
  // The user's table comes before the installed default, the own folder before both.
  Touch("xdg/russtutor/russ_key.tab");
  EXPECT_EQ(platform::KeyTablePath(), At("xdg/russtutor/russ_key.tab"));
  Touch("other/russ_key.tab");
  EXPECT_EQ(platform::KeyTablePath(), At("other/russ_key.tab"));
}

TEST_F(RealPlaces, OptionEnvironmentAndSettingsNameTheFolder) {
  Touch("prefix/share/russtutor/500.ovl");
  Touch("other/500.ovl");
  platform::SetProgramPath(At("prefix/bin/tutor"));
  Touch("xdg/russtutor/tutor.conf", "data = ../../other\n");
  EXPECT_TRUE(platform::LoadSettings().empty());
  EXPECT_EQ(fs::path(platform::DataFilePath("500.ovl")).lexically_normal(), At("other/500.ovl"));
  setenv("TUTOR_DATA", At("prefix/share/russtutor").c_str(), 1);
  EXPECT_EQ(platform::DataFilePath("500.ovl"), At("prefix/share/russtutor") + "/500.ovl");
  platform::SetDataOption(At("other"));
  EXPECT_EQ(platform::DataFilePath("500.ovl"), At("other") + "/500.ovl");
  // A named folder without the file: the path in it, so that opening it fails there.
  EXPECT_EQ(platform::DataFilePath("600.ovl"), At("other") + "/600.ovl");
  unsetenv("TUTOR_DATA");
}

TEST_F(RealPlaces, UnknownSettingIsWarnedAbout) {
  Touch("xdg/russtutor/tutor.conf", "reslts = /srv\n");
  const std::vector<std::string> w = platform::LoadSettings();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NE(w[0].find("tutor.conf:1: unknown key 'reslts'"), std::string::npos) << w[0];
  EXPECT_EQ(platform::SettingValue("results"), "");
}

}  // namespace
