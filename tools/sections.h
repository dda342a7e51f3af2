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

// Decodes the section at `offset`. Returns false (with a message) when the stated
// length is beyond what the tool is willing to allocate.
bool DecodeSectionAt(const std::vector<uint8_t>& file, size_t offset, std::vector<uint8_t>& out,
                     std::string& error);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace lessonc
