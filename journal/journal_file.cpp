#include "journal/journal_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "safefile/safe_file.h"

namespace journal {

namespace {

FileError Failed(int error, const std::string& what) {
  return {error, what + ": " + std::strerror(error)};
}

// mkdir -p; the folder may already be there (another pupil made it first).
FileError MakeFolders(const std::string& dir) {
  std::string part;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || (dir[i] == '/' && i > 0)) {
      part = dir.substr(0, i);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
        return Failed(errno, "cannot create the folder '" + part + "'");
    }
  }
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return Failed(errno, "cannot reach the folder '" + dir + "'");
  if (!S_ISDIR(st.st_mode)) return Failed(ENOTDIR, "'" + dir + "' is not a folder");
  return {};
}

// The system's random source (not the shuffles' generator, which --seed fixes).
unsigned RandomPart() {
  std::random_device device;
  return device();
}

}  // namespace

std::string JournalFileName(long long unixSeconds, const std::string& host, long pid,
                            unsigned random) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string cleanHost;
  for (char c : host)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.')
      cleanHost += c;
  if (cleanHost.size() > 40) cleanHost.resize(40);
  if (cleanHost.empty()) cleanHost = "host";
  char tail[48];
  std::snprintf(tail, sizeof tail, "_%ld_%08x.jsonl", pid, random);
  return std::string(stamp) + "_" + cleanHost + tail;
}

FileError JournalFile::Open(const std::string& dir, const std::string& host) {
  if (FileError e = MakeFolders(dir); e.error) return e;
  const std::string folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  // A clash of all four parts is next to impossible; should it happen, the
  // exclusive create refuses and another random part is drawn.
  safefile::Status status;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string path = folder + JournalFileName(std::time(nullptr), host,
                                                      static_cast<long>(getpid()), RandomPart());
    status = safefile::CreateNewFile(path, "");
    if (status.ok()) {
      path_ = path;
      return {};
    }
    if (status.error != EEXIST) break;
  }
  return {status.error, status.message};
}

FileError JournalFile::Append(const std::string& line) {
  // A record that could not be written stays in memory: the next one writes
  // it too, should the folder come back.
  content_ += line;
  content_ += '\n';
  const safefile::Status status = safefile::ReplaceFile(path_, content_);
  if (!status.ok()) return {status.error, status.message};
  return {};
}

}  // namespace journal
