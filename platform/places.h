// Where the programs find their files.
//
// Data files (the course files N00.ovl / N00.cod, the default key table): when
// a folder is named — `--data DIR`, else TUTOR_DATA, else `data = DIR` in
// tutor.conf — that folder alone. Otherwise each file is taken from the first
// of: the program's own folder (a build folder or a copied folder), the data
// folder of an installation found from the program's own place
// (../share/russtutor beside its bin/, under any prefix), the data folder
// compiled in.
//
// The tutor's key table: `--keys FILE`, else `keys = FILE` in tutor.conf, else
// the first russ_key.tab of: the program's own folder, the user's settings
// folder ($XDG_CONFIG_HOME/russtutor), the system one (/etc/russtutor), the
// course folder when one is named as above, then the installed data folder and
// the compiled-in one (the installed default).
//
// The key setup programs edit `--keys FILE` when given, else russ_key.tab in
// the current folder.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Every input of the search, so that the orders can be tested as a table.
struct SearchInputs {
  std::string dataOption;       // --data DIR
  std::string dataEnvironment;  // TUTOR_DATA
  std::string dataSetting;      // data = DIR
  std::string programDir;       // the program's own folder, with its trailing '/'
  std::string installedDir;     // ../share/russtutor beside the program's bin/
  std::string compiledDir;      // the data folder of the configured install prefix
  std::string keysOption;       // --keys FILE
  std::string keysSetting;      // keys = FILE
  std::string userConfigDir;    // $XDG_CONFIG_HOME/russtutor
  std::string systemConfigDir;  // /etc/russtutor
};

// The paths tried for a data file or the key table, first one first.
std::vector<std::string> DataFileCandidates(const SearchInputs& in, const std::string& name);
std::vector<std::string> KeyTableCandidates(const SearchInputs& in);

// The first candidate that `exists` says is there, or "" when none is.
std::string FirstExisting(const std::vector<std::string>& candidates,
                          const std::function<bool(const std::string&)>& exists);

// The inputs of this run: the options RunProgram was given, the environment,
// the settings, the program's place (ProgramPath).
SearchInputs CurrentSearchInputs();
void SetDataOption(const std::string& dir);
void SetKeysOption(const std::string& file);
const std::string& KeysOption();
// The tutor's results folder as --results DIR named it ("" when not given).
void SetResultsOption(const std::string& dir);
const std::string& ResultsOption();
// The tutor's --lesson FILE[:OFFSET]: the lesson to open at once ("" when not given).
void SetLessonOption(const std::string& lesson);
const std::string& LessonOption();
// `--user` of the key setup programs: edit the user's table.
void SetUserKeysOption(bool on);
bool UserKeysOption();

// Path of the data file `name` for this run: the first one there, else the
// first candidate (so that opening it fails as it would have).
std::string DataFilePath(const std::string& name);
// Path of the tutor's key table for this run (as DataFilePath).
std::string KeyTablePath();
// The candidates of this run as one line for a reason message: "A, B or C".
std::string DataFilePlaces(const std::string& name);
std::string KeyTablePlaces();

}  // namespace platform
