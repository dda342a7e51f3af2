// Reading one section of a data file: the reading window with its progress bar,
// the file found in the data places (platform/places.h), the 4-byte length and
// the LZHUF stream.
#pragma once
#include <cstdint>
#include <string>

// Loads and decodes the section into the lesson buffer (script cursor 1). Returns
// false when the file cannot be opened; other I/O errors end the program.
// A section offset at or beyond the end of the file (or negative) gives an empty
// script; a stated length above 32767 is cut to its first 32767 bytes.
bool LoadSection(const std::string& fileName, int32_t offset);

// The steps of LoadSection, open for tests that look inside a load.
void DrawReadingWindow();                                   // also empties the progress bar
bool OpenSection(const std::string& path, int32_t offset);  // false: cannot open
uint8_t ReadSectionByte();
void DecodeSection();  // length, buffer, LZHUF stream
void ShowLoadProgress(uint32_t count, uint32_t length);
void CloseSection();
// The file of the section being read or last read (for the reason of a fatal stop).
const std::string& SectionPath();
// No section being read: a file a load left open is closed.
void ResetLoaderState();
// The DOS code of the last failed open: 2 no such file, 5 access denied (also a
// folder, FIFO or device in the file's place).
int SectionOpenError();
