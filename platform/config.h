// The settings a school sets once for every pupil of a machine, in
// /etc/russtutor/tutor.conf, and a user's own over them in
// $XDG_CONFIG_HOME/russtutor/tutor.conf (~/.config when it is not set).
// Each line is `key = value`; blank lines and lines starting with '#' are
// skipped. Known keys: data (a course folder), keys (a key table file),
// results (the results folder). A relative value is taken from the folder of
// the file it is written in. Command-line options and environment variables
// come before these settings.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace platform {

using Settings = std::map<std::string, std::string>;

// Adds the lines of one settings file's text to `into` (later lines win);
// every line that is not a known `key = value` gives a warning naming
// `fileName` and the line number.
void ParseSettings(const std::string& text, const std::string& fileName, Settings& into,
                   std::vector<std::string>& warnings);

// The system folder and the user's folder of the settings (and of key tables).
std::string SystemConfigDir();  // /etc/russtutor
std::string UserConfigDir();    // $XDG_CONFIG_HOME/russtutor, or ~/.config/russtutor

// Reads the system file, then the user's file over it; returns the warnings.
// RunProgram calls it once before the front end starts.
std::vector<std::string> LoadSettings();
// The value of a setting ("" when neither file sets it).
std::string SettingValue(const std::string& key);
// Test hook: forget what LoadSettings read.
void ClearSettings();

}  // namespace platform
