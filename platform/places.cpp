#include "platform/places.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/config.h"
#include "platform/dosfile.h"

#ifndef TUTOR_DATA_FROM_BIN
#define TUTOR_DATA_FROM_BIN "../share/russtutor"
#endif
#ifndef TUTOR_DATADIR
#define TUTOR_DATADIR "/usr/local/share/russtutor"
#endif

namespace platform {

namespace {

std::string dataOption;
std::string keysOption;
std::string resultsOption;
std::string lessonOption;
bool userKeysOption = false;

std::string InFolder(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string JoinPlaces(const std::vector<std::string>& paths) {
  std::string line;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) line += i + 1 == paths.size() ? " or " : ", ";
    line += paths[i];
  }
  return line;
}

// The installed data folder found from where the program file really is.
std::string InstalledDataDir(const std::string& programPath) {
  if (programPath.empty()) return {};
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(programPath, ec);
  if (ec) return {};
  return (real.parent_path() / TUTOR_DATA_FROM_BIN).lexically_normal().string();
}

}  // namespace

std::vector<std::string> DataFileCandidates(const SearchInputs& in, const std::string& name) {
  for (const std::string* named : {&in.dataOption, &in.dataEnvironment, &in.dataSetting})
    if (!named->empty()) return {InFolder(*named, name)};
  std::vector<std::string> paths{InFolder(in.programDir, name)};
  for (const std::string* dir : {&in.installedDir, &in.compiledDir}) {
    const std::string path = InFolder(*dir, name);
    if (!dir->empty() && path != paths.back()) paths.push_back(path);
  }
  return paths;
}

std::vector<std::string> KeyTableCandidates(const SearchInputs& in) {
  const std::string name = "russ_key.tab";
  if (!in.keysOption.empty()) return {in.keysOption};
  if (!in.keysSetting.empty()) return {in.keysSetting};
  std::vector<std::string> paths{InFolder(in.programDir, name)};
  for (const std::string* dir : {&in.userConfigDir, &in.systemConfigDir})
    if (!dir->empty()) paths.push_back(InFolder(*dir, name));
  // Then the course folder when one is named, and the installed default in any case.
  SearchInputs implicit = in;
  implicit.dataOption = implicit.dataEnvironment = implicit.dataSetting = "";
  std::vector<std::string> data = DataFileCandidates(in, name);
  for (const std::string& p : DataFileCandidates(implicit, name)) data.push_back(p);
  for (const std::string& p : data)
    if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
  return paths;
}

std::string FirstExisting(const std::vector<std::string>& candidates,
                          const std::function<bool(const std::string&)>& exists) {
  for (const std::string& c : candidates)
    if (exists(c)) return c;
  return {};
}

SearchInputs CurrentSearchInputs() {
  SearchInputs in;
  in.dataOption = dataOption;
  if (const char* env = std::getenv("TUTOR_DATA")) in.dataEnvironment = env;
  in.dataSetting = SettingValue("data");
  in.programDir = DirectoryPart(ProgramPath());
  in.installedDir = InstalledDataDir(ProgramPath());
  in.compiledDir = TUTOR_DATADIR;
  in.keysOption = keysOption;
  in.keysSetting = SettingValue("keys");
  in.userConfigDir = UserConfigDir();
  in.systemConfigDir = SystemConfigDir();
  return in;
}

void SetDataOption(const std::string& dir) {
  dataOption = dir;
}
void SetKeysOption(const std::string& file) {
  keysOption = file;
}
const std::string& KeysOption() {
  return keysOption;
}
void SetResultsOption(const std::string& dir) {
  resultsOption = dir;
}
const std::string& ResultsOption() {
  return resultsOption;
}
void SetLessonOption(const std::string& lesson) {
  lessonOption = lesson;
}
const std::string& LessonOption() {
  return lessonOption;
}
void SetUserKeysOption(bool on) {
  userKeysOption = on;
}
bool UserKeysOption() {
  return userKeysOption;
}

std::string DataFilePath(const std::string& name) {
  const std::vector<std::string> c = DataFileCandidates(CurrentSearchInputs(), name);
  const std::string found = FirstExisting(c, IsFile);
  return found.empty() ? c.front() : found;
}

std::string KeyTablePath() {
  const std::vector<std::string> c = KeyTableCandidates(CurrentSearchInputs());
  const std::string found = FirstExisting(c, IsFile);
  return found.empty() ? c.front() : found;
}

std::string DataFilePlaces(const std::string& name) {
  return JoinPlaces(DataFileCandidates(CurrentSearchInputs(), name));
}

std::string KeyTablePlaces() {
  return JoinPlaces(KeyTableCandidates(CurrentSearchInputs()));
}

}  // namespace platform
