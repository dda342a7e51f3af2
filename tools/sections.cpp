#include "tools/sections.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lessondata/lzhuf.h"
#include "lessondata/script_reader.h"
#include "safefile/safe_file.h"

namespace lessonc {

uint32_t MaxSectionBytes() {
  return static_cast<uint32_t>(kMaxScriptLength);
}

std::string SectionLimitError(uint64_t length, const std::string& what) {
  if (length <= MaxSectionBytes()) return "";
  return what + " " + std::to_string(length) + " bytes; the tutor reads at most " +
         std::to_string(MaxSectionBytes()) + " bytes of a section";
}

std::vector<uint8_t> MakeSection(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> stream = lzhuf::Encode(data, size);
  std::vector<uint8_t> out;
  out.reserve(4 + stream.size());
  const uint32_t n = static_cast<uint32_t>(size);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

uint32_t SectionLength(const std::vector<uint8_t>& file, size_t offset) {
  if (offset >= file.size()) return 0;
  uint32_t n = 0;
  for (size_t i = 0; i < 4; ++i) {
    const size_t at = offset + i;
    if (at < file.size()) n |= static_cast<uint32_t>(file[at]) << (8 * i);
  }
  return n;
}

bool DecodeSectionAt(const std::vector<uint8_t>& file, size_t offset, std::vector<uint8_t>& out,
                     std::string& error) {
  out.clear();
  const uint32_t length = SectionLength(file, offset);
  error = SectionLimitError(length, "the section at byte " + std::to_string(offset) + " states");
  if (!error.empty()) return false;
  if (length == 0) return true;
  const size_t start = offset + 4 < file.size() ? offset + 4 : file.size();
  out.resize(length);
  lzhuf::Decode(file.data() + start, file.size() - start, out.data(), length);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  safefile::Status status;
  const int fd = safefile::OpenRegularForReading(path, status);
  if (fd < 0) {
    error = status.message;
    return false;
  }
  uint8_t block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": read error (" + std::strerror(errno) + ")";
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), block, block + n);
  }
  ::close(fd);
  return true;
}

namespace {
std::string_view View(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
}  // namespace

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
  const safefile::Status s = safefile::ReplaceFile(path, View(bytes));
  if (!s.ok()) error = s.message;
  return s.ok();
}

bool CreateWholeFile(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error) {
  const safefile::Status s = safefile::CreateNewFile(path, View(bytes));
  if (!s.ok()) error = s.message;
  return s.ok();
}

bool WriteFilesTogether(const std::vector<OutputFile>& files, std::string& error) {
  if (files.empty()) return true;
  safefile::FolderLock lock;
  safefile::Status s = lock.Acquire(safefile::FolderOf(files.front().path));
  if (s.error == EACCES) s = {};  // a folder that cannot be read: no turns, still whole files
  if (s.ok()) {
    std::vector<safefile::FileContent> content;
    for (const OutputFile& f : files) content.push_back({f.path, std::string(View(*f.bytes))});
    s = safefile::ReplaceFiles(content);
  }
  if (!s.ok()) error = s.message;
  return s.ok();
}

}  // namespace lessonc
