// The plain outputs: CSV and the JSON array.
#include <algorithm>
#include <string_view>
#include <tuple>

#include "report/outputs.h"

namespace report {

namespace {

// RFC 4180: a field with the separator, a quote or a line end is quoted, its
// quotes doubled.
std::string Field(const std::string& text, char separator) {
  const char special[] = {separator, '"', '\n', '\r'};
  if (text.find_first_of(special, 0, sizeof special) == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string JoinMenu(const std::vector<std::string>& menu) {
  std::string out;
  for (const std::string& m : menu) {
    if (!out.empty()) out += " / ";
    out += m;
  }
  return out;
}

}  // namespace

std::vector<Record> Selected(std::vector<Record> records, const Filter& filter) {
  std::vector<size_t> order;
  order.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    if (filter.classNumber != 0 && r.classNumber != filter.classNumber) continue;
    const std::string_view day = std::string_view(r.started).substr(0, 10);
    if (!filter.since.empty() && day < filter.since) continue;
    if (!filter.until.empty() && day > filter.until) continue;
    order.push_back(i);
  }
  // Records are large: sort their places, then move each once.
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    const Record& a = records[x];
    const Record& b = records[y];
    return std::tie(a.startedUtc, a.finishedUtc, a.pupil, a.lesson) <
           std::tie(b.startedUtc, b.finishedUtc, b.pupil, b.lesson);
  });
  std::vector<Record> out;
  out.reserve(order.size());
  for (size_t i : order) out.push_back(std::move(records[i]));
  return out;
}

std::string Csv(const std::vector<Record>& records, char sep) {
  static const char* const kHeader[] = {"surname",
                                        "name",
                                        "pupil",
                                        "class",
                                        "lesson",
                                        "menu",
                                        "started",
                                        "finished",
                                        "questions_given",
                                        "questions_right",
                                        "letters_given",
                                        "letters_right",
                                        "signs_given",
                                        "signs_right",
                                        "joins_given",
                                        "joins_right",
                                        "mark",
                                        "gave_up",
                                        "host",
                                        "version"};
  std::string out = "\xEF\xBB\xBF";
  out.reserve(records.size() * 320);
  for (size_t i = 0; i < std::size(kHeader); ++i) {
    if (i) out += sep;
    out += kHeader[i];
  }
  out += "\r\n";
  for (const Record& r : records) {
    std::vector<std::string> cells = {
        r.surname, r.name,           r.pupil,   std::to_string(r.classNumber),
        r.lesson,  JoinMenu(r.menu), r.started, r.finished};
    for (const auto& pair : r.counters) {
      cells.push_back(std::to_string(pair[0]));
      cells.push_back(std::to_string(pair[1]));
    }
    cells.push_back(r.mark ? std::to_string(r.mark) : "");
    cells.push_back(r.gaveUp ? "true" : "false");
    cells.push_back(r.host);
    cells.push_back(std::to_string(r.version));
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i) out += sep;
      out += Field(cells[i], sep);
    }
    out += "\r\n";
  }
  return out;
}

std::string JsonArray(const std::vector<Record>& records) {
  if (records.empty()) return "[]\n";
  std::string out = "[\n";
  for (size_t i = 0; i < records.size(); ++i) {
    out += records[i].line;
    out += i + 1 < records.size() ? ",\n" : "\n";
  }
  return out + "]\n";
}

}  // namespace report
