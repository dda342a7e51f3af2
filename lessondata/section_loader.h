// Reading one section of a data file: the reading window with its progress bar,
// the file beside the program, the 4-byte length and the LZHUF stream.
#pragma once
#include <cstdint>
#include <string>

// Loads and decodes the section into the lesson buffer (script cursor 1). Returns
// false when the file cannot be opened; other I/O errors end the program.
bool LoadSection(const std::string& fileName, int32_t offset);
