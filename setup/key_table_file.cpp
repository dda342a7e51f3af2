#include "setup/key_table_file.h"

#include <cstring>

#include "platform/dosfile.h"
#include "platform/places.h"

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
  platform::DosClose(f);
  if (!ok) return false;
  std::memcpy(table, buffer, kKeyTableBytes);
  return true;
}

std::string KeyTableTemporaryName(const std::string& path) {
  // "$$$" is what DOS tools use for scratch files; the name cannot clash with
  // anything the tutor reads.
  return platform::DirectoryPart(path) + "russ_key.$$$";
}

bool WriteKeyTableFile(const std::string& path, const uint8_t table[kKeyTableBytes]) {
  const std::string temporary = KeyTableTemporaryName(path);
  platform::DosFile f;
  if (platform::DosCreate(temporary, f) != 0) {
    // A stale scratch file we could not open over may still be there; it is ours.
    platform::DosErase(temporary);
    return false;
  }
  bool ok = true;
  for (int record = 0; record < kKeyTableBytes / kKeyTableRecord && ok; ++record) {
    uint32_t written = 0;
    int rc = platform::DosWrite(f, table + record * kKeyTableRecord, kKeyTableRecord, written);
    ok = rc == 0 && written == kKeyTableRecord;
  }
  if (ok) ok = platform::DosFlush(f) == 0;
  if (platform::DosClose(f) != 0) ok = false;
  if (ok) ok = platform::DosRename(temporary, path) == 0;
  if (!ok) platform::DosErase(temporary);
  return ok;
}

std::string SetupKeyTablePath() {
  const std::string& option = platform::KeysOption();
  return option.empty() ? std::string(kKeyTableFileName) : option;
}
