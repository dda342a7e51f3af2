#include "setup/key_setup.h"

#include <cstring>
#include <string>

#include "keyboard/key_reader.h"
#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/crt.h"
#include "platform/program.h"
#include "platform/textmode.h"
#include "screen/title_fonts.h"
#include "screen/toolkit.h"

using namespace platform::literals;

namespace {

SetupState setupState;

constexpr uint8_t kFrameAttr = 0x70;     // box interior, picture, the row of characters
constexpr uint8_t kAssignedAttr = 0x1E;  // assigned characters and the current one
constexpr uint8_t kHalfBlockAttr = 0x71;
constexpr uint8_t kTitleAttr = 0x7F;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kRightHalfBlock = 0xDE, kLeftHalfBlock = 0xDD;

constexpr int kPictureTop = 11;
constexpr int kPictureLeft = 1;
constexpr int kCharacterRow = 5;

// The keyboard as the teacher sees it; every key position lies in one of the
// double-lined key boxes.
constexpr std::string_view kKeyboardPicture[] = {
    "╔════╦════╦════╦════╦════╦════╦════╦════╦════╦════╦════╦════╦════╦════╗────┐"_866,
    "║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    │"_866,
    "╚════╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╗═╝────┤"_866,
    "│       ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║      │"_866,
    "├───────╚═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╩═╦══╝      │"_866,
    "│         ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║         │"_866,
    "├─────────╚══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╩══╦═╝─────────┤"_866,
    "│            ║    ║    ║    ║    ║    ║    ║    ║    ║    ║    ║           │"_866,
    "├────┬──────┬╚════╩╤═══╩════╩════╩════╩════╩════╩════╩════╩══╤═╝────┬──────┤"_866,
    "│    │      │      │                                         │      │      │"_866,
    "└────┴──────┴──────┴─────────────────────────────────────────┴──────┴──────┘"_866,
};
static_assert(sizeof kKeyboardPicture / sizeof kKeyboardPicture[0] == 11);

constexpr bool PictureRowsFit() {
  for (std::string_view row : kKeyboardPicture)
    if (row.size() != 76) return false;
  return true;
}
static_assert(PictureRowsFit(), "every picture row spans the keyboard box, columns 1 to 76");

constexpr std::string_view kCapitals = "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_866;
constexpr std::string_view kSmalls = "абвгдежзийклмнопрстуфхцчшщъыьэюя"_866;
constexpr std::string_view kSigns = ".,:;\"-!?()";
static_assert(kCapitals.size() == 32 && kSmalls.size() == 32 && kSigns.size() == 10);

constexpr std::string_view kTitleText =
    "Репетитор по русскому языку, 5-9 классы   (c) Составители"_866;
constexpr std::string_view kLettersTitle = "Установка букв"_866;
constexpr std::string_view kSignsTitle = "Установка знаков"_866;
static_assert(1 + kTitleText.size() < 63, "the left part of the title ends before the right words");

constexpr std::string_view kHint =
    "  ~Esc~ - выход без записи   ~Enter~ - выход с записью   ~Del~ - стеpеть все символы  "_866;

constexpr int HintCells(std::string_view text) {
  int cells = 0;
  for (char c : text)
    if (c != '~') ++cells;
  return cells;
}
static_assert(HintCells(kHint) == 80, "a hint repaints the whole row");

int AlphabetSize() {
  return static_cast<int>(SetupAlphabet(setupState.kind).size());
}

uint8_t CurrentCharacter() {
  return static_cast<uint8_t>(SetupAlphabet(setupState.kind)[setupState.current]);
}

bool HasPosition(uint8_t scan) {
  return setupState.keyColumn[scan] != kNoPosition;
}

uint8_t& KeyCell(uint8_t scan) {
  return platform::CellChar(setupState.keyRow[scan], setupState.keyColumn[scan]);
}

void PutOnKey(uint8_t scan, uint8_t ch, uint8_t attr) {
  platform::PutCell(setupState.keyRow[scan], setupState.keyColumn[scan], ch, attr);
}

// Column of character i in the row of letters or signs.
int CharacterColumn(int i) {
  return setupState.kind == SetupKind::Letters ? 7 + 2 * i : 13 + 6 * i;
}

void PutMarker() {
  const int col = CharacterColumn(setupState.current);
  if (setupState.kind == SetupKind::Letters) {
    // The letter sits in a blue bar that reaches half a cell beyond it on both sides.
    platform::CellAttr(kCharacterRow, col) = kAssignedAttr;
    platform::PutCell(kCharacterRow, col - 1, kRightHalfBlock, kHalfBlockAttr);
    platform::PutCell(kCharacterRow, col + 1, kLeftHalfBlock, kHalfBlockAttr);
  } else {
    for (int c = col - 1; c <= col + 1; ++c) platform::CellAttr(kCharacterRow, c) = kAssignedAttr;
  }
}

void RemoveMarker() {
  const int col = CharacterColumn(setupState.current);
  for (int c = col - 1; c <= col + 1; ++c) platform::CellAttr(kCharacterRow, c) = kFrameAttr;
  if (setupState.kind == SetupKind::Letters) {
    platform::CellChar(kCharacterRow, col - 1) = kBlank;
    platform::CellChar(kCharacterRow, col + 1) = kBlank;
  }
}

// Shows the edited plane on the keys: its characters, and blanks where it has none.
void ShowPlaneOnKeys() {
  const uint8_t* plane = setupState.keyTable + EditedPlane(setupState.kind);
  for (int scan = 0; scan < 256; ++scan) {
    if (!HasPosition(static_cast<uint8_t>(scan))) continue;
    if (plane[scan] == kNoChar)
      PutOnKey(static_cast<uint8_t>(scan), kBlank, kFrameAttr);
    else
      PutOnKey(static_cast<uint8_t>(scan), plane[scan], kAssignedAttr);
  }
}

void WriteText(int row, int col, std::string_view text, uint8_t attr) {
  for (char c : text) {
    if (col >= platform::kCols) break;
    platform::PutCell(row, col++, static_cast<uint8_t>(c), attr);
  }
}

void DrawTitleLine() {
  for (int c = 0; c < platform::kCols; ++c) platform::PutCell(0, c, kBlank, kTitleAttr);
  WriteText(0, 1, kTitleText, kTitleAttr);
  if (setupState.kind == SetupKind::Letters)
    WriteText(0, 65, kLettersTitle, kTitleAttr);
  else
    WriteText(0, 63, kSignsTitle, kTitleAttr);
}

void DrawScreen() {
  OpenBox(1, 11, 76, 21, 1);
  for (int r = 0; r < 11; ++r)
    WriteText(kPictureTop + r, kPictureLeft, kKeyboardPicture[r], kFrameAttr);
  if (setupState.kind == SetupKind::Letters)
    OpenBox(4, 4, 72, 6, 4);
  else
    OpenBox(10, 4, 70, 6, 4);
  for (int i = 0; i < AlphabetSize(); ++i)
    platform::PutCell(kCharacterRow, CharacterColumn(i),
                      static_cast<uint8_t>(SetupAlphabet(setupState.kind)[i]), kFrameAttr);
  ShowHintLine(24, kHint);
}

}  // namespace

void ResetKeySetupState(SetupKind kind) {
  setupState = SetupState{};
  setupState.kind = kind;
  std::memset(setupState.keyTable, kNoChar, sizeof setupState.keyTable);
  std::memset(setupState.backupTable, kNoChar, sizeof setupState.backupTable);
  SetUpKeyPositions();
}

std::string_view SetupAlphabet(SetupKind kind) {
  return kind == SetupKind::Letters ? kCapitals : kSigns;
}

int EditedPlane(SetupKind kind) {
  return kind == SetupKind::Letters ? kCapitalPlane : kSignPlane;
}

void SetUpKeyPositions() {
  for (int scan = 0; scan < 256; ++scan) {
    setupState.keyColumn[scan] = kNoPosition;
    setupState.keyRow[scan] = kNoPosition;
  }
  auto place = [](int scan, int col, int row) {
    setupState.keyColumn[scan] = static_cast<int16_t>(col);
    setupState.keyRow[scan] = static_cast<int16_t>(row);
  };
  place(0x29, 3, 12);
  for (int s = 0x02; s <= 0x0D; ++s) place(s, 8 + 5 * (s - 0x02), 12);
  place(0x2B, 68, 12);
  for (int s = 0x10; s <= 0x1B; ++s) place(s, 11 + 5 * (s - 0x10), 14);
  for (int s = 0x1E; s <= 0x28; ++s) place(s, 13 + 5 * (s - 0x1E), 16);
  for (int s = 0x2C; s <= 0x35; ++s) place(s, 16 + 5 * (s - 0x2C), 18);
}

void DeriveSmallPlane(uint8_t table[kKeyTableBytes]) {
  for (int scan = 0; scan < 256; ++scan) {
    const size_t i = kCapitals.find(static_cast<char>(table[kCapitalPlane + scan]));
    if (i != std::string_view::npos) table[kSmallPlane + scan] = static_cast<uint8_t>(kSmalls[i]);
  }
}

void HandleSetupKey(uint8_t scan) {
  SetupState& s = setupState;
  const int plane = EditedPlane(s.kind);
  const int n = AlphabetSize();
  if (HasPosition(scan)) {
    const uint8_t ch = CurrentCharacter();
    if (KeyCell(scan) == ch) {
      s.keyTable[plane + scan] = kNoChar;
      PutOnKey(scan, kBlank, kFrameAttr);
    } else {
      PutOnKey(scan, ch, kAssignedAttr);
      s.keyTable[plane + scan] = ch;
      // Letters come in alphabetical order, so the next one is ready at once;
      // a sign is usually wanted on several keys, so it stays.
      if (s.kind == SetupKind::Letters) s.current = static_cast<int16_t>((s.current + 1) % n);
    }
  } else if (scan == kScanLeft) {
    s.current = static_cast<int16_t>((s.current + n - 1) % n);
  } else if (scan == kScanRight) {
    s.current = static_cast<int16_t>((s.current + 1) % n);
  } else if (scan == kScanDel && s.previousKey != kScanDel) {
    std::memcpy(s.backupTable, s.keyTable, sizeof s.keyTable);
    std::memset(s.keyTable + plane, kNoChar, 256);
    ShowPlaneOnKeys();
  } else if (scan == kScanDel) {
    std::memcpy(s.keyTable, s.backupTable, sizeof s.keyTable);
    ShowPlaneOnKeys();
    scan = 0;  // so that a third Del clears again
  }
  s.previousKey = scan;
}

void RunKeySetup(SetupKind kind) {
  ResetScreenState(ToolkitVariant::Setup);
  SetupScreenMode();
  FillScreen();
  platform::SetCursorPos(0, 0);
  ResetKeySetupState(kind);
  CursorOff();
  DrawTitleLine();
  DrawScreen();
  // A short or unreadable file leaves the table empty, exactly as a missing one.
  if (ReadKeyTableFile(SetupStartingTablePath(), setupState.keyTable)) ShowPlaneOnKeys();

  uint8_t scan = 0;
  for (;;) {
    PutMarker();
    scan = static_cast<uint8_t>(platform::BiosReadKey() >> 8);
    RemoveMarker();
    if (scan == kScanEsc || scan == kScanEnter) break;
    HandleSetupKey(scan);
  }

  bool failed = false;
  std::string why;
  if (scan == kScanEnter) {
    if (kind == SetupKind::Letters) DeriveSmallPlane(setupState.keyTable);
    if (!MakeSetupTableFolder()) {
      failed = true;
      why = "cannot make the folder of " + SetupKeyTablePath();
    } else {
      failed = !WriteKeyTableFile(SetupKeyTablePath(), setupState.keyTable, &why);
    }
  }
  platform::SetVideoMode(3);
  if (failed) {
    platform::CrtWrite("Write error!");
    // The screen says what it always said; the reason goes to standard error.
    platform::HaltWithReason(1, why +
                                    "; run the program in a folder you may write to, or name "
                                    "another file with --keys FILE");
  }
}
