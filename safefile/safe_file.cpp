#include "safefile/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

namespace safefile {

namespace {

constexpr int kRandomChars = 6;
constexpr const char* kScratchSuffix = ".tmp";
constexpr const char* kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

Status Failure(int error, const std::string& path, const std::string& what) {
  Status s;
  s.error = error == 0 ? EIO : error;
  s.message = path + ": " + what;
  if (error != 0) s.message += std::string(" (") + std::strerror(error) + ")";
  return s;
}

std::string KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "is a symbolic link; it is not written through";
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

// What stands at `name` in the folder: ENOENT when nothing; 0 with `st` filled
// when a regular file; otherwise a refusal.
Status CheckAt(int dirFd, const std::string& name, const std::string& shown, struct stat& st,
               bool& exists) {
  exists = false;
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return Failure(errno, shown, "cannot look at the file");
  }
  if (!S_ISREG(st.st_mode)) return Status{EINVAL, shown + ": " + KindOf(st.st_mode)};
  exists = true;
  return {};
}

int OpenFolder(const std::string& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The folder to create and rename in: a folder that may be entered and written
// but not read (a drop box) is opened by path only, which is all the *at calls
// need; `flushable` then says the folder itself cannot be flushed.
int OpenFolderToWrite(const std::string& folder, bool& flushable) {
  flushable = true;
  const int fd = OpenFolder(folder);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES) {
    flushable = false;
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
#endif
  return fd;
}

// Folders on some file systems take no fsync; that is no failure of ours.
bool FlushFailed(int fd) {
  if (::fsync(fd) == 0) return false;
  return errno != EINVAL && errno != EROFS && errno != ENOTSUP;
}

std::string RandomPart() {
  static std::random_device device;
  std::string s;
  const size_t n = std::strlen(kNameChars);
  for (int i = 0; i < kRandomChars; ++i) s += kNameChars[device() % n];
  return s;
}

bool IsScratchNameOf(const std::string& candidate, const std::string& base) {
  const std::string suffix = kScratchSuffix;
  if (candidate.size() != base.size() + 1 + kRandomChars + suffix.size()) return false;
  if (candidate.compare(0, base.size(), base) != 0 || candidate[base.size()] != '.') return false;
  if (candidate.compare(candidate.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  for (int i = 0; i < kRandomChars; ++i)
    if (std::strchr(kNameChars, candidate[base.size() + 1 + i]) == nullptr) return false;
  return true;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- FolderLock ----

Status FolderLock::Acquire(const std::string& folder, int waitMs) {
  Release();
  const int fd = OpenFolder(folder);
  if (fd < 0) return Failure(errno, folder, "cannot open the folder to lock it");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return {};
    }
    const int err = errno;
    if (err != EWOULDBLOCK && err != EINTR) {
      ::close(fd);
      return Failure(err, folder, "cannot lock the folder");
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return Failure(EWOULDBLOCK, folder,
                     "another program is writing in this folder; try again when it has finished");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

// ---- ScratchFile ----

ScratchFile::ScratchFile(ScratchFile&& other) noexcept {
  *this = std::move(other);
}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
  if (this == &other) return *this;
  Discard();
  target_ = std::move(other.target_);
  folder_ = std::move(other.folder_);
  name_ = std::move(other.name_);
  scratchName_ = std::move(other.scratchName_);
  scratchPath_ = std::move(other.scratchPath_);
  dirFd_ = std::exchange(other.dirFd_, -1);
  fd_ = std::exchange(other.fd_, -1);
  finished_ = std::exchange(other.finished_, false);
  flushable_ = other.flushable_;
  other.scratchName_.clear();
  return *this;
}

Status ScratchFile::Open(const std::string& target) {
  Discard();
  target_ = target;
  folder_ = FolderOf(target);
  name_ = BaseNameOf(target);
  if (name_.empty() || name_ == "." || name_ == "..")
    return Failure(EINVAL, target, "is not a file name");
  dirFd_ = OpenFolderToWrite(folder_, flushable_);
  if (dirFd_ < 0) return Failure(errno, target, "cannot open the folder of the file");

  struct stat old {};
  bool exists = false;
  Status checked = CheckAt(dirFd_, name_, target, old, exists);
  if (!checked.ok()) {
    Close();
    return checked;
  }
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    const std::string candidate = name_ + "." + RandomPart() + kScratchSuffix;
    // O_EXCL fails on any name that is there, a link included; O_NOFOLLOW says
    // the same for systems that would otherwise look at the link.
    const int fd = ::openat(dirFd_, candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      scratchName_ = candidate;
    } else if (errno != EEXIST) {
      const int err = errno;
      Close();
      return Failure(err, folder_ + "/" + candidate, "cannot create the scratch file");
    }
  }
  if (fd_ < 0) {
    Close();
    return Failure(EEXIST, target, "cannot find a free scratch name beside the file");
  }
  scratchPath_ = folder_ + "/" + scratchName_;
  if (exists) {
    // The new file is the old one's successor: same owner where we may give it
    // (only a privileged writer can), same permission bits (never set-id bits).
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) [[maybe_unused]]
      int ignored = ::fchown(fd_, old.st_uid, old.st_gid);
    if (::fchmod(fd_, old.st_mode & 0777) != 0) {
      const int err = errno;
      Discard();
      return Failure(err, target, "cannot give the new file the old one's permissions");
    }
  }
  return {};
}

Status ScratchFile::Write(std::string_view bytes) {
  if (fd_ < 0 || finished_) return Failure(EBADF, target_, "no scratch file is open");
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure(errno, target_, "cannot write");
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

Status ScratchFile::Finish() {
  if (finished_) return {};
  if (fd_ < 0) return Failure(EBADF, target_, "no scratch file is open");
  if (::fsync(fd_) != 0) return Failure(errno, target_, "cannot flush to the device");
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return Failure(errno, target_, "cannot close");
  finished_ = true;
  return {};
}

Status ScratchFile::Commit() {
  Status s = Finish();
  if (!s.ok()) {
    Discard();
    return s;
  }
  if (::renameat(dirFd_, scratchName_.c_str(), dirFd_, name_.c_str()) != 0) {
    s = Failure(errno, target_, "cannot replace the file");
    Discard();
    return s;
  }
  scratchName_.clear();  // it is the target now
  const bool flushFailed = flushable_ && FlushFailed(dirFd_);
  const int err = errno;
  Close();
  if (flushFailed) return Failure(err, folder_, "cannot flush the folder to the device");
  return {};
}

void ScratchFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (dirFd_ >= 0 && !scratchName_.empty()) ::unlinkat(dirFd_, scratchName_.c_str(), 0);
  scratchName_.clear();
  Close();
}

void ScratchFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (dirFd_ >= 0) ::close(dirFd_);
  dirFd_ = -1;
  finished_ = false;
}

// ---- whole files ----

Status ReplaceFile(const std::string& target, std::string_view bytes) {
  ScratchFile scratch;
  Status s = scratch.Open(target);
  if (s.ok()) s = scratch.Write(bytes);
  if (s.ok()) s = scratch.Commit();
  return s;
}

Status ReplaceFiles(const std::vector<FileContent>& files) {
  std::vector<ScratchFile> scratch(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    Status s = scratch[i].Open(files[i].target);
    if (s.ok()) s = scratch[i].Write(files[i].bytes);
    if (s.ok()) s = scratch[i].Finish();
    if (!s.ok()) return s;  // every scratch file goes with `scratch`
  }
  for (ScratchFile& f : scratch) {
    Status s = f.Commit();
    if (!s.ok()) return s;
  }
  return {};
}

Status CreateNewFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      struct stat st;
      if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return Status{EEXIST, path + ": " + KindOf(st.st_mode)};
      return Failure(EEXIST, path, "is there already");
    }
    return Failure(errno, path, "cannot create");
  }
  size_t done = 0;
  Status s;
  while (done < bytes.size() && s.ok()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      s = Failure(errno, path, "cannot write");
    else
      done += static_cast<size_t>(n);
  }
  if (s.ok() && ::fsync(fd) != 0) s = Failure(errno, path, "cannot flush to the device");
  if (::close(fd) != 0 && s.ok()) s = Failure(errno, path, "cannot close");
  if (!s.ok()) ::unlink(path.c_str());
  return s;
}

Status CheckTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return Failure(errno, path, "cannot look at the file");
  }
  if (!S_ISREG(st.st_mode)) return Status{EINVAL, path + ": " + KindOf(st.st_mode)};
  return {};
}

int RemoveStaleScratch(const std::string& target) {
  const std::string base = BaseNameOf(target);
  const int dirFd = OpenFolder(FolderOf(target));
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return 0;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir))
    if (IsScratchNameOf(entry->d_name, base)) stale.emplace_back(entry->d_name);
  int removed = 0;
  for (const std::string& name : stale) {
    struct stat st;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
      continue;
    if (::unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
  }
  ::closedir(dir);  // closes dirFd as well
  return removed;
}

int OpenRegularForReading(const std::string& path, Status& status) {
  status = {};
  // O_NONBLOCK: opening a FIFO without a writer would wait for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    status = Failure(errno, path, "cannot open");
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    status = Failure(errno, path, "cannot look at the file");
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    status = Status{EINVAL, path + ": " + KindOf(st.st_mode)};
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace safefile
