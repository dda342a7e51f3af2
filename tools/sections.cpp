#include "tools/sections.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lessondata/lzhuf.h"

namespace lessonc {

namespace {
// Far more than any lesson; a stray offset into compressed data can state gigabytes.
constexpr uint32_t kToolLimit = 64u << 20;
}  // namespace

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
  if (length > kToolLimit) {
    error = "section at offset " + std::to_string(offset) + " states a length of " +
            std::to_string(length) + " bytes, more than " + std::to_string(kToolLimit);
    return false;
  }
  if (length == 0) return true;
  const size_t start = offset + 4 < file.size() ? offset + 4 : file.size();
  out.resize(length);
  lzhuf::Decode(file.data() + start, file.size() - start, out.data(), length);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  uint8_t block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    error = path + ": read error";
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    error = path + ": write error";
    return false;
  }
  return true;
}

}  // namespace lessonc
