// DOS file services as the programs use them to read (they write their files
// through safefile/). Every call returns 0 or the DOS error code of its failure
// (2 file not found, 3 path not found, 5 access denied, 6 invalid handle, 100
// read error, 101 write error, 103 file not open).
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// An open file, owned: it is closed when the DosFile goes away (or is given
// another file) unless DosClose closed it first and reported how that went.
struct DosFile {
  int fd = -1;
  DosFile() = default;
  ~DosFile();
  DosFile(DosFile&& other) noexcept : fd(other.fd) { other.fd = -1; }
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
};

// Opening into a DosFile that holds a file closes that one first.
[[nodiscard]] int DosOpenRead(const std::string& path, DosFile& f);
[[nodiscard]] int DosFileSize(DosFile& f, int32_t& size);
[[nodiscard]] int DosSeek(DosFile& f, int32_t pos);
[[nodiscard]] int DosRead(DosFile& f, void* buf, uint32_t count,
                          uint32_t& got);  // short read is no error
[[nodiscard]] int DosClose(DosFile& f);

// Argument 0 as the program was started, made absolute (symbolic links are not
// resolved). The programs cut it back to its directory themselves.
const std::string& ProgramPath();
void SetProgramPath(const std::string& argv0);
// The directory part of a path: everything up to and including the last '/', '\' or ':'.
std::string DirectoryPart(const std::string& path);
std::string CurrentDirectory();

}  // namespace platform
