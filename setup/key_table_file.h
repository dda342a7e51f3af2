// Reading and writing the key table file of the setup programs. The file is the
// three 256-byte planes (signs, capitals, small letters) and nothing else.
#pragma once
#include <cstdint>
#include <string>

constexpr int kKeyTableBytes = 768;
constexpr int kKeyTableRecord = 128;  // the file is read and written in six records of this size
constexpr const char* kKeyTableFileName = "russ_key.tab";

// Reads the whole table. Returns false, and leaves `table` exactly as it was,
// when the file is missing, cannot be read, or holds fewer than 768 bytes: half a
// table would put letters on keys nobody chose, so a short file counts as no file.
// A longer file gives its first 768 bytes.
bool ReadKeyTableFile(const std::string& path, uint8_t table[kKeyTableBytes]);

// Where WriteKeyTableFile builds the new table before it replaces the old one:
// a name in the same directory, so that the final rename never crosses devices.
std::string KeyTableTemporaryName(const std::string& path);

// Writes the whole table without ever leaving a broken file behind: the bytes
// go to the temporary file, are flushed to the device, and only then does the
// temporary file replace `path`. On any failure the old file stays as it was,
// the temporary file is removed, and the result is false.
bool WriteKeyTableFile(const std::string& path, const uint8_t table[kKeyTableBytes]);

// The table the setup programs edit: `--keys FILE` when given, else
// russ_key.tab in the current folder.
std::string SetupKeyTablePath();
