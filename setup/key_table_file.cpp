#include "setup/key_table_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/config.h"
#include "platform/dosfile.h"
#include "platform/places.h"
#include "safefile/safe_file.h"

bool ReadKeyTableFile(const std::string& path, uint8_t table[kKeyTableBytes]) {
  platform::DosFile f;
  if (platform::DosOpenRead(path, f) != 0) return false;
  uint8_t buffer[kKeyTableBytes];
  bool ok = true;
  for (int record = 0; record < kKeyTableBytes / kKeyTableRecord && ok; ++record) {
    uint32_t got = 0;
    int rc = platform::DosRead(f, buffer + record * kKeyTableRecord, kKeyTableRecord, got);
    ok = rc == 0 && got == kKeyTableRecord;
  }
  (void)platform::DosClose(f);  // only read: a failed close loses nothing
  if (!ok) return false;
  std::memcpy(table, buffer, kKeyTableBytes);
  return true;
}

std::string LegacyKeyTableScratchName(const std::string& path) {
  return platform::DirectoryPart(path) + "russ_key.$$$";
}

bool WriteKeyTableFile(const std::string& path, const uint8_t table[kKeyTableBytes],
                       std::string* why) {
  safefile::FolderLock lock;
  safefile::Status s = lock.Acquire(safefile::FolderOf(path));
  // A folder that may be entered but not read (a drop box) cannot be locked;
  // the table is still replaced whole, only without taking turns.
  if (s.error == EACCES) s = {};
  if (s.ok()) {
    if (lock.held()) {
      // Under the lock no other setup program is saving: what scratch is left
      // belongs to runs that were killed. Unlinking a name never follows a link.
      safefile::RemoveStaleScratch(path);
      const std::string legacy = LegacyKeyTableScratchName(path);
      struct stat st;
      if (::lstat(legacy.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(legacy.c_str());
    }
    s = safefile::ReplaceFile(
        path, std::string_view(reinterpret_cast<const char*>(table), kKeyTableBytes));
  }
  if (!lock.held() && s.error == EWOULDBLOCK)
    s.message = path + ": another program is writing in its folder; try again when it has finished";
  if (!s.ok() && why != nullptr) *why = s.message;
  return s.ok();
}

std::string SetupKeyTablePath() {
  if (platform::UserKeysOption()) return platform::UserConfigDir() + "/" + kKeyTableFileName;
  const std::string& option = platform::KeysOption();
  return option.empty() ? std::string(kKeyTableFileName) : option;
}

std::string SetupStartingTablePath() {
  const std::string own = SetupKeyTablePath();
  std::error_code ec;
  if (!platform::UserKeysOption() || std::filesystem::exists(own, ec)) return own;
  platform::SearchInputs in = platform::CurrentSearchInputs();
  in.keysOption.clear();
  const std::string tutors = platform::FirstExisting(
      platform::KeyTableCandidates(in),
      [](const std::string& p) { return std::filesystem::is_regular_file(p); });
  return tutors.empty() ? own : tutors;
}

bool MakeSetupTableFolder() {
  if (!platform::UserKeysOption()) return true;
  std::error_code ec;
  std::filesystem::create_directories(platform::UserConfigDir(), ec);
  return !ec;
}
