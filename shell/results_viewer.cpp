// The results log viewer that F1 opens anywhere in `tutor`: the log's rows under
// a header row, 23 at a time, moved with the arrows, left with Esc.
#include "shell/results_viewer.h"

#include <string>
#include <vector>

#include "keyboard/key_reader.h"
#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/textmode.h"
#include "screen/toolkit.h"
#include "shell/results_rows.h"

using namespace platform::literals;

namespace {

constexpr uint8_t kScanF1 = 0x3B, kScanUp = 72, kScanDown = 80;

struct ViewerState {
  int16_t viewerTop = 1;  // the log row shown first
};
ViewerState viewer;

std::string HeaderRow() {
  std::string h = "K\xB3" + std::string("Задание"_866) + std::string(37, ' ') + "\xB3" +
                  std::string("вопpосы"_866) + "\xB3 " + std::string("буквы"_866) + " \xB3 " +
                  std::string("знаки"_866) + " \xB3" + std::string("слитно"_866) + " \x1E\x16";
  return h;
}

std::string EmptyRow() {
  std::string e(80, ' ');
  for (int c : {1, 46, 54, 62, 70, 78}) e[c] = '\xB3';
  return e;
}

std::string ViewerHint(int index) {
  const std::string escape =
      std::string(15, ' ') + std::string("~Escape~ - Выход"_866) + std::string(13, ' ');
  const std::string moving = std::string("~ - перемещение по тексту"_866);
  switch (index) {
    case 1:
      return std::string(12, ' ') + "~ \x18" + moving + escape;
    case 2:
      return std::string(12, ' ') + "~ \x19" + moving + escape;
    case 3:
      return std::string(10, ' ') + "~ \x18 \x19" + moving + escape;
    default:
      return std::string(53, ' ') + std::string("~Escape~ - Выход"_866) + std::string(13, ' ');
  }
}

void GlobalKey(uint8_t scan) {
  if (scan == kScanF1) ShowResultsLog();
}

}  // namespace

int16_t ViewerTop() {
  return viewer.viewerTop;
}
void ResetViewerState() {
  viewer = ViewerState{};
}

void InstallGlobalKeys() {
  SetGlobalKeyHook(GlobalKey);
}

void ShowResultsLog() {
  ViewerState& k = viewer;
  const bool cursorWasVisible = Screen().cursorVisible != 0;
  CursorOff();
  SaveScreen();

  for (int r = 0; r < platform::kRows; ++r)
    for (int c = 0; c < platform::kCols; ++c) platform::PutCell(r, c, ' ', 0x43);
  const std::string header = HeaderRow();
  for (int c = 0; c < platform::kCols; ++c)
    platform::PutCell(0, c, static_cast<uint8_t>(header[c]), 0x20);
  const std::string empty = EmptyRow();

  const std::vector<std::string>& rows = Results().rows;
  const int count = static_cast<int>(rows.size());
  if (k.viewerTop < 1) k.viewerTop = 1;
  for (;;) {
    const int index = (k.viewerTop > 1 ? 1 : 0) + (count - 22 > k.viewerTop ? 2 : 0);
    ShowHintLine(24, ViewerHint(index));
    for (int i = 0; i <= 22; ++i) {
      const int n = k.viewerTop + i;
      if (n <= count) {
        std::string text = rows[n - 1];
        // The rows leave room for one blank before the questions column.
        if (text.size() >= 45) text.insert(45, 1, ' ');
        if (text.size() > 80) text.resize(80);  // a longer row is cut at the screen edge
        std::string line = text + std::string(80 - text.size(), ' ');
        PutChars(i + 1, 0, line);
      } else {
        PutChars(i + 1, 0, empty);
      }
    }
    const uint16_t key = platform::BiosReadKey();
    const auto scan = static_cast<uint8_t>(key >> 8);
    if (scan == kScanUp && k.viewerTop > 1)
      --k.viewerTop;
    else if (scan == kScanDown && count - 22 > k.viewerTop)
      ++k.viewerTop;
    if ((key & 0xFF) == 27) break;
  }

  if (cursorWasVisible) CursorOn();
  RestoreScreen();
}
