// DOS file services as the programs use them. Every call returns 0 or the DOS
// error code of its failure (2 file not found, 3 path not found, 5 access denied,
// 6 invalid handle, 100 read error, 101 write error, 103 file not open).
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct DosFile {
  int fd = -1;
};

int DosOpenRead(const std::string& path, DosFile& f);
int DosCreate(const std::string& path, DosFile& f);   // create or truncate, for writing
int DosFileSize(DosFile& f, int32_t& size);
int DosSeek(DosFile& f, int32_t pos);
int DosRead(DosFile& f, void* buf, uint32_t count, uint32_t& got);  // short read is no error
int DosWrite(DosFile& f, const void* buf, uint32_t count, uint32_t& written);
int DosFlush(DosFile& f);                              // to the device
int DosClose(DosFile& f);
int DosRename(const std::string& from, const std::string& to);  // replaces `to`
int DosErase(const std::string& path);

// Argument 0 as the program was started, made absolute (symbolic links are not
// resolved). The programs cut it back to its directory themselves.
const std::string& ProgramPath();
void SetProgramPath(const std::string& argv0);
// The directory part of a path: everything up to and including the last '/', '\' or ':'.
std::string DirectoryPart(const std::string& path);
std::string CurrentDirectory();

// Test hook: the next DosWrite calls fail with this code after `afterBytes` bytes.
void InjectWriteFailure(int code, uint32_t afterBytes);

}  // namespace platform
