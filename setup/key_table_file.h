// Reading and writing the key table file of the setup programs. The file is the
// three 256-byte planes (signs, capitals, small letters) and nothing else.
#pragma once
#include <cstdint>
#include <string>

#include "keyboard/key_table_layout.h"

constexpr int kKeyTableRecord = 128;  // the file is read in six records of this size
constexpr const char* kKeyTableFileName = "russ_key.tab";

// Reads the whole table. Returns false, and leaves `table` exactly as it was,
// when the file is missing, cannot be read, is not a regular file, or holds
// fewer than 768 bytes: half a table would put letters on keys nobody chose, so
// a short file counts as no file. A longer file gives its first 768 bytes.
bool ReadKeyTableFile(const std::string& path, uint8_t table[kKeyTableBytes]);

// The fixed scratch name that earlier versions of the setup programs used. A
// file left there by a killed run of one of them is removed on the next save.
std::string LegacyKeyTableScratchName(const std::string& path);

// Writes the whole table the way every file in a shared folder is written
// (safefile/): a scratch file with a name nobody can guess, flushed and renamed
// over `path`, so that a reader sees the whole old table or the whole new one.
// Two setup programs saving in one folder take turns under the folder's lock;
// the one holding it also clears the scratch files of killed runs. A `path`
// that is a link, folder, FIFO or device is refused, not written through. On any
// failure the old file stays as it was, and `why` (when given) says what failed.
bool WriteKeyTableFile(const std::string& path, const uint8_t table[kKeyTableBytes],
                       std::string* why = nullptr);

// The table the setup programs edit: `--keys FILE` when given, the user's
// table in $XDG_CONFIG_HOME/russtutor with `--user`, else russ_key.tab in the
// current folder.
std::string SetupKeyTablePath();
// The table they start from: that one; with `--user` and no user's table yet,
// the table the tutor would read now.
std::string SetupStartingTablePath();
// With `--user`, makes the user's settings folder; false when it cannot be made.
bool MakeSetupTableFolder();
