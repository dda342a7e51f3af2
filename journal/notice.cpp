#include "journal/notice.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/bioskey.h"
#include "platform/cp866.h"
#include "platform/textmode.h"

namespace journal {

namespace {

constexpr uint8_t kNoticeAttr = 0x1F;  // bright white on blue
constexpr uint16_t kEnterScan = 0x1C;
constexpr int kInnerWidth = 70;

// UTF-8 to CP866 for the screen; what CP866 cannot show becomes "?".
std::string ForScreen(const std::string& utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    std::string cp;
    size_t bad = 0;
    if (platform::Utf8ToCp866(std::string_view(utf8).substr(i), cp, &bad)) {
      out += cp;
      break;
    }
    out += cp;
    out += '?';
    i += bad + 1;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

// A text too long for the box loses its beginning: the end of a path says more.
std::string Fit(std::string text) {
  if (static_cast<int>(text.size()) <= kInnerWidth) return text;
  return "..." + text.substr(text.size() - (kInnerWidth - 3));
}

void Put(int row, int col, std::string_view text) {
  for (char c : text) platform::PutCell(row, col++, static_cast<uint8_t>(c), kNoticeAttr);
}

}  // namespace

std::string ReasonInRussian(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "нет права записи";
    case EROFS:
      return "папка только для чтения";
    case ENOENT:
      return "нет такой папки";
    case ENOTDIR:
      return "это не папка";
    case ENOSPC:
    case EDQUOT:
      return "нет места на диске";
    case ELOOP:
      return "на месте файла ссылка";
    default:
      return "ошибка записи";
  }
}

void ShowResultsNotice(const std::string& reason, const std::string& folder) {
  std::vector<uint8_t> saved(platform::TextMemory(), platform::TextMemory() + 4000);
  // The cursor would blink in a corner of the notice: hidden while it shows.
  const uint8_t start = platform::Video().cursorStart, end = platform::Video().cursorEnd;
  platform::SetCursorType(0x20, 0x00);
  const std::vector<std::string> lines = {
      Fit(ForScreen("Результаты не будут сохранены: " + reason)),
      Fit(ForScreen("Папка: " + folder)),
      "",
      ForScreen("Уроки можно проходить как обычно. Enter - дальше."),
  };
  const int top = 8, left = (80 - (kInnerWidth + 4)) / 2;
  const int bottom = top + static_cast<int>(lines.size()) + 1;
  const int right = left + kInnerWidth + 3;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      uint8_t ch = ' ';
      if (r == top || r == bottom) ch = 0xCD;
      if (c == left || c == right) ch = 0xBA;
      if (r == top && c == left) ch = 0xC9;
      if (r == top && c == right) ch = 0xBB;
      if (r == bottom && c == left) ch = 0xC8;
      if (r == bottom && c == right) ch = 0xBC;
      platform::PutCell(r, c, ch, kNoticeAttr);
    }
  for (size_t i = 0; i < lines.size(); ++i) Put(top + 1 + static_cast<int>(i), left + 2, lines[i]);
  while ((platform::BiosReadKey() >> 8) != kEnterScan) {
  }
  std::memcpy(platform::TextMemory(), saved.data(), saved.size());
  platform::SetCursorType(start, end);
}

}  // namespace journal
