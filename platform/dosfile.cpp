#include "platform/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "safefile/safe_file.h"

namespace platform {

namespace {
std::string programPath;

int DosCodeOf(int err, bool writing) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case EBADF:
      return 6;
    default:
      return writing ? 101 : 100;
  }
}
}  // namespace

int DosOpenRead(const std::string& path, DosFile& f) {
  // Only regular files are data files: a FIFO without a writer would keep the
  // program waiting for ever. DOS says "access denied" (5) when asked to open a
  // directory, and so does this for every kind that is not a file.
  f = DosFile{};
  safefile::Status status;
  f.fd = safefile::OpenRegularForReading(path, status);
  if (f.fd >= 0) return 0;
  return status.error == EINVAL ? 5 : DosCodeOf(status.error, false);
}

int DosFileSize(DosFile& f, int32_t& size) {
  if (f.fd < 0) return 103;
  struct stat st;
  if (::fstat(f.fd, &st) != 0) return DosCodeOf(errno, false);
  size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  return 0;
}

int DosSeek(DosFile& f, int32_t pos) {
  if (f.fd < 0) return 103;
  if (pos < 0) return 25;  // seek error
  if (::lseek(f.fd, pos, SEEK_SET) < 0) return DosCodeOf(errno, false);
  return 0;
}

int DosRead(DosFile& f, void* buf, uint32_t count, uint32_t& got) {
  got = 0;
  if (f.fd < 0) return 103;
  auto* p = static_cast<unsigned char*>(buf);
  while (got < count) {
    ssize_t n = ::read(f.fd, p + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosCodeOf(errno, false);
    }
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
  }
  return 0;
}

DosFile::~DosFile() {
  if (fd >= 0) ::close(fd);
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = other.fd;
    other.fd = -1;
  }
  return *this;
}

int DosClose(DosFile& f) {
  if (f.fd < 0) return 103;
  int rc = ::close(f.fd);
  f.fd = -1;
  return rc == 0 ? 0 : DosCodeOf(errno, true);
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  if (::getcwd(buf.data(), buf.size()) == nullptr) return ".";
  return buf.data();
}

static std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string cand = dir;
    cand += '/';
    cand += name;
    if (::access(cand.c_str(), X_OK) == 0) return cand;
    start = end + 1;
  }
  return {};
}

void SetProgramPath(const std::string& argv0) {
  std::string p = argv0;
  if (p.find('/') == std::string::npos) {
    std::string found = FindOnPath(p);
    if (!found.empty()) p = found;
  }
  if (p.empty() || p[0] != '/') {
    std::string abs = CurrentDirectory();
    abs += '/';
    abs += p;
    p = abs;
  }
  programPath = p;
}

const std::string& ProgramPath() {
  return programPath;
}

std::string DirectoryPart(const std::string& path) {
  size_t n = path.size();
  while (n > 0 && path[n - 1] != '/' && path[n - 1] != '\\' && path[n - 1] != ':') --n;
  return path.substr(0, n);
}

}  // namespace platform
