// Section files as the tutor reads them: at each section's offset a 4-byte
// little-endian decoded length, then the LZHUF stream. Helpers for the tools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lessonc {

// One section: the length field followed by the encoded bytes.
std::vector<uint8_t> MakeSection(const uint8_t* data, size_t size);
inline std::vector<uint8_t> MakeSection(const std::string& text) {
  return MakeSection(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The decoded length stated at `offset`: bytes beyond the end of the file count
// as zero, and an offset at or past the end gives an empty section, as in the
// tutor's loader.
uint32_t SectionLength(const std::vector<uint8_t>& file, size_t offset);

// The most a section may hold, encoded or decoded: what the tutor reads of one
// (lessondata's kMaxScriptLength). One limit for every tool, so that whatever
// `encode` writes, `decode` and `unpack` read back.
uint32_t MaxSectionBytes();
// The message for a length over that limit, or "" when it is within.
std::string SectionLimitError(uint64_t length, const std::string& what);

// Decodes the section at `offset`. Returns false (with a message) when the stated
// length is above MaxSectionBytes(): a stray offset into compressed data, or a
// crafted file, can state gigabytes.
bool DecodeSectionAt(const std::vector<uint8_t>& file, size_t offset, std::vector<uint8_t>& out,
                     std::string& error);

// Reads a regular file (a FIFO, device or folder is refused without waiting).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
// Replaces `path` safely (safefile/): a link, folder, FIFO or device there is refused.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
// Creates `path`, which must not exist yet; a link planted there is refused.
bool CreateWholeFile(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error);

// Files that only work together (a class's menu file and lesson file), under
// their folder's lock: each is written and flushed to a scratch file before the
// first one replaces its old file, so a failure leaves every old file. A crash
// between the renames (which follow the order given) can still leave the first
// file new and the rest old.
struct OutputFile {
  std::string path;
  const std::vector<uint8_t>* bytes;
};
bool WriteFilesTogether(const std::vector<OutputFile>& files, std::string& error);

}  // namespace lessonc
