#include "platform/config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

Settings loaded;

const char* const kKnownKeys[] = {"data", "keys", "results"};

bool Known(const std::string& key) {
  for (const char* k : kKnownKeys)
    if (key == k) return true;
  return false;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void ReadFile(const std::string& path, std::vector<std::string>& warnings) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;  // a missing settings file is the usual case
  std::ostringstream text;
  text << in.rdbuf();
  ParseSettings(text.str(), path, loaded, warnings);
}

}  // namespace

void ParseSettings(const std::string& text, const std::string& fileName, Settings& into,
                   std::vector<std::string>& warnings) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    const std::string where = fileName + ":" + std::to_string(number) + ": ";
    const size_t eq = trimmed.find('=');
    if (eq == std::string::npos) {
      warnings.push_back(where + "not a `key = value` line, skipped");
      continue;
    }
    const std::string key = Trim(trimmed.substr(0, eq));
    std::string value = Trim(trimmed.substr(eq + 1));
    if (!Known(key)) {
      warnings.push_back(where + "unknown key '" + key + "' (known: data, keys, results), skipped");
      continue;
    }
    if (value.empty()) {
      warnings.push_back(where + "'" + key + "' has no value, skipped");
      continue;
    }
    if (value[0] != '/') value = FolderOf(fileName) + value;
    into[key] = value;
  }
}

std::string SystemConfigDir() {
  return "/etc/russtutor";
}

std::string UserConfigDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/russtutor";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/russtutor";
  return {};
}

std::vector<std::string> LoadSettings() {
  loaded.clear();
  std::vector<std::string> warnings;
  ReadFile(SystemConfigDir() + "/tutor.conf", warnings);
  const std::string user = UserConfigDir();
  if (!user.empty()) ReadFile(user + "/tutor.conf", warnings);
  return warnings;
}

std::string SettingValue(const std::string& key) {
  const auto it = loaded.find(key);
  return it == loaded.end() ? std::string() : it->second;
}

void ClearSettings() {
  loaded.clear();
}

}  // namespace platform
