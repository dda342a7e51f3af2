#include "lessondata/section_loader.h"

#include <cstring>

#include "lessondata/lzhuf.h"
#include "lessondata/script_reader.h"
#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/dosfile.h"
#include "platform/places.h"
#include "platform/program.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"

using namespace platform::literals;

namespace {

constexpr int kBlockSize = 4096;
constexpr int kBarRow = 12;
constexpr int kBarLeft = 21;
constexpr int kBarCells = 37;

struct LoaderState {
  platform::DosFile file;
  int32_t fileSize = 0;
  int32_t filePos = 0;  // offset of the next byte to be taken
  uint8_t block[kBlockSize] = {};
  int32_t blockPos = 0;  // 1-based position of the last byte taken from the block
  bool endOfFile = false;
  bool beyondFile = false;         // the offset lies outside the file: an empty section
  int barFilledTo = kBarLeft - 1;  // last bar column holding the full block
};

LoaderState loader;
std::string sectionPath;  // the file of the section being read or last read
int openError = 0;        // the DOS code of the last failed open

void Check(int dosCode) {
  if (dosCode != 0)
    platform::RunTimeError(dosCode, "cannot read " + sectionPath + " (DOS error " +
                                        std::to_string(dosCode) + "); copy the course files again");
}

void ReadBlock() {
  uint32_t got = 0;
  Check(platform::DosRead(loader.file, loader.block, kBlockSize, got));
  // A short block is the end of the file; what lies beyond reads as zero.
  if (got < static_cast<uint32_t>(kBlockSize)) std::memset(loader.block + got, 0, kBlockSize - got);
}

int NextStreamByte(void*) {
  if (loader.endOfFile) return -1;
  return ReadSectionByte();
}

void BeforeSymbol(void* context, uint32_t produced) {
  ShowLoadProgress(produced, *static_cast<uint32_t*>(context));
}

}  // namespace

void DrawReadingWindow() {
  OpenTitledBox(19, 8, 59, 13);
  PutChars(9, 29, " Идет чтение с диска "_866);
  for (int c = kBarLeft; c < kBarLeft + kBarCells; ++c) platform::CellChar(kBarRow, c) = 176;
  loader.barFilledTo = kBarLeft - 1;
}

const std::string& SectionPath() {
  return sectionPath;
}
int SectionOpenError() {
  return openError;
}

bool OpenSection(const std::string& path, int32_t offset) {
  sectionPath = path;
  loader.file = platform::DosFile{};
  openError = platform::DosOpenRead(path, loader.file);
  if (openError != 0) return false;
  Check(platform::DosFileSize(loader.file, loader.fileSize));
  loader.beyondFile = offset < 0 || offset >= loader.fileSize;
  loader.endOfFile = false;
  if (loader.beyondFile) {
    // Nothing of the section is in the file: no seek, no stale length.
    std::memset(loader.block, 0, kBlockSize);
    loader.blockPos = 0;
    loader.filePos = loader.fileSize;
    return true;
  }
  Check(platform::DosSeek(loader.file, offset));
  ReadBlock();
  loader.blockPos = 0;
  loader.filePos = offset;
  return true;
}

uint8_t ReadSectionByte() {
  if (++loader.blockPos > kBlockSize) {
    loader.blockPos = 1;
    ReadBlock();
  }
  const uint8_t b = loader.block[loader.blockPos - 1];
  ++loader.filePos;
  loader.endOfFile = loader.filePos >= loader.fileSize;
  return b;
}

void ShowLoadProgress(uint32_t count, uint32_t length) {
  platform::BiosFlush();
  const uint32_t n = length ? count * kBarCells / length : 0;
  // The bar only grows: write just the cells it gained since the last symbol.
  const int last = kBarLeft + static_cast<int>(n > kBarCells - 1 ? kBarCells - 1 : n);
  while (loader.barFilledTo < last) platform::CellChar(kBarRow, ++loader.barFilledTo) = 219;
}

void DecodeSection() {
  ScriptState& s = Script();
  uint32_t length = 0;
  if (!loader.beyondFile) {
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(ReadSectionByte()) << (8 * i);
  }
  // The reader's positions are 16-bit: a longer script is cut to what they reach.
  if (length > static_cast<uint32_t>(kMaxScriptLength)) length = kMaxScriptLength;
  s.length = static_cast<int32_t>(length);
  s.buffer = nullptr;
  if (length == 0) return;
  s.buffer = static_cast<uint8_t*>(AllocOrDie(length));
  const lzhuf::ByteSource source{NextStreamByte, nullptr};
  const lzhuf::SymbolHook hook{BeforeSymbol, &length};
  lzhuf::Decode(source, s.buffer, length, hook);
}

void ResetLoaderState() {
  if (loader.file.fd >= 0) (void)platform::DosClose(loader.file);
  loader = LoaderState{};
}

void CloseSection() {
  Check(platform::DosClose(loader.file));
}

bool LoadSection(const std::string& fileName, int32_t offset) {
  // The caller should have released the previous section; never leak it.
  if (Script().buffer) ReleaseSection();
  SaveScreen();
  DrawReadingWindow();
  const std::string path = platform::DataFilePath(fileName);
  // A file that cannot be opened ends the program right after: the reading
  // window stays on the screen under the report, and the saved screen is
  // never wanted again.
  if (!OpenSection(path, offset)) return false;
  DecodeSection();
  CloseSection();
  Script().cursor = 1;
  platform::Window(1, 1, 80, 25);
  platform::GotoXY(1, 1);
  if (platform::BiosShiftFlags() & platform::kScrollLock) ShowScriptDump();
  RestoreScreen();
  return true;
}
