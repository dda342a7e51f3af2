// The one way the programs replace a file in a folder that other accounts may
// write (the key table, the course files, the results journal).
//
// The new content goes to a scratch file beside the target, with a name nobody
// can guess, created exclusively and never through a link. It gets the old
// file's permissions (and owner, where the system allows), is flushed to the
// device, renamed over the target, and the folder is flushed. A reader of the
// target therefore sees the whole old file or the whole new one, never a part,
// and a link planted at any name the writer uses leads nowhere.
//
// The target must be a regular file or missing. A symbolic link in its place is
// refused rather than written through: in a folder others can write, the link
// may have been planted to make a privileged writer replace a file elsewhere.
// Anything else (folder, FIFO, device, socket) is refused as well.
//
// Two writers that may meet in one folder take FolderLock around their
// read-modify-write; it also makes removing stale scratch files safe.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace safefile {

// What an operation came to: `error` is 0 when it worked, or the errno of the
// failure; `message` then says in one line what failed and on which path. A
// status is never dropped unread.
struct [[nodiscard]] Status {
  int error = 0;
  std::string message;
  bool ok() const { return error == 0; }
};

// The advisory lock of one folder (flock on the folder itself), held while the
// object lives. One holder per folder at a time, across processes and accounts
// that can read the folder. A process must not take it twice for one folder.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() { Release(); }

  // Waits up to `waitMs` milliseconds for the lock. After that, or when the
  // folder cannot be opened, the status says why and nothing is held.
  Status Acquire(const std::string& folder, int waitMs = 10000);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The new content of one target, built in a scratch file beside it.
class ScratchFile {
 public:
  ScratchFile() = default;
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ScratchFile(ScratchFile&& other) noexcept;
  ScratchFile& operator=(ScratchFile&& other) noexcept;
  ~ScratchFile() { Discard(); }

  // Checks the target (regular file or missing) and creates the scratch file.
  Status Open(const std::string& target);
  Status Write(std::string_view bytes);
  // Flushes the scratch file to the device and closes it; Commit does it too.
  Status Finish();
  // Renames the finished scratch file over the target and flushes the folder.
  // On failure the target is as it was and the scratch file is gone.
  Status Commit();
  // Removes the scratch file (if any) and leaves the target alone.
  void Discard();

  const std::string& target() const { return target_; }
  const std::string& scratchPath() const { return scratchPath_; }

 private:
  void Close();
  std::string target_, folder_, name_, scratchName_, scratchPath_;
  int dirFd_ = -1;
  int fd_ = -1;
  bool finished_ = false;
  bool flushable_ = true;  // false for a folder opened by path only (not readable)
};

// Open, Write, Commit in one call.
Status ReplaceFile(const std::string& target, std::string_view bytes);

// Several files that belong together (a lesson's .ovl and .cod): every scratch
// file is written and flushed before the first rename, so a failure before that
// point leaves every old file; the renames follow in the order given. A crash
// between two renames can still leave some new and some old files.
struct FileContent {
  std::string target;
  std::string bytes;
};
Status ReplaceFiles(const std::vector<FileContent>& files);

// Creates a new file that must not exist yet (exclusively, refusing links).
Status CreateNewFile(const std::string& path, std::string_view bytes);

// Is `path` a regular file or missing (lstat, links not followed)? Otherwise
// the status says what is there.
Status CheckTarget(const std::string& path);

// The scratch files of `target` that killed writers left behind (name
// "TARGET.XXXXXX.tmp"). Call it while holding the folder's lock, so that no
// live writer's file is among them. Removing a name never follows a link.
// Returns how many were removed.
int RemoveStaleScratch(const std::string& target);

// Opens `path` for reading only when it is a regular file: a FIFO, device or
// folder is refused at once (no waiting for a writer that never comes).
// Returns the descriptor, or -1 with `status` saying why.
[[nodiscard]] int OpenRegularForReading(const std::string& path, Status& status);

// The folder part of a path ("." when it has none) and the last component.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

}  // namespace safefile
