#include "report/records.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/cp866.h"
#include "safefile/safe_file.h"
#include "simdjson.h"

namespace report {

namespace {

constexpr int kKnownVersion = 1;
constexpr int kWarningsPerFile = 5;

namespace fs = std::filesystem;

bool IsJournalName(const fs::path& p) {
  return p.extension() == ".jsonl";
}

// One parser for every line: it keeps its buffers from line to line.
simdjson::dom::parser& Parser() {
  static simdjson::dom::parser parser;
  return parser;
}

bool Field(const simdjson::dom::object& object, const char* key, simdjson::dom::element& out,
           std::string& why) {
  if (object[key].get(out) != simdjson::SUCCESS) {
    why = std::string("no \"") + key + "\"";
    return false;
  }
  return true;
}

bool Text(const simdjson::dom::object& object, const char* key, std::string& out,
          std::string& why) {
  simdjson::dom::element v;
  if (!Field(object, key, v, why)) return false;
  std::string_view text;
  if (v.get_string().get(text) != simdjson::SUCCESS) {
    why = std::string("\"") + key + "\" is not a text";
    return false;
  }
  out.assign(text);
  return true;
}

bool Integer(const simdjson::dom::element& v, int64_t& out) {
  return v.is_int64() && v.get_int64().get(out) == simdjson::SUCCESS;
}

bool Counter(const simdjson::dom::object& object, const char* key, int (&pair)[2],
             std::string& why) {
  simdjson::dom::element v;
  if (!Field(object, key, v, why)) return false;
  simdjson::dom::array array;
  int64_t given = 0, right = 0;
  if (v.get_array().get(array) != simdjson::SUCCESS || array.size() != 2 ||
      !Integer(array.at(0).value_unsafe(), given) || !Integer(array.at(1).value_unsafe(), right)) {
    why = std::string("\"") + key + "\" is not [given, right]";
    return false;
  }
  pair[0] = static_cast<int>(given);
  pair[1] = static_cast<int>(right);
  return true;
}

bool Digits(const std::string& s, size_t at, size_t n, int& value) {
  if (at + n > s.size()) return false;
  value = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

bool ParseIsoTime(const std::string& s, int64_t& utc) {
  int y, mo, d, h, mi, se;
  if (s.size() < 20 || !Digits(s, 0, 4, y) || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d) || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' ||
      !Digits(s, 14, 2, mi) || s[16] != ':' || !Digits(s, 17, 2, se))
    return false;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return false;
  int offset = 0;
  const std::string zone = s.substr(19);
  if (zone != "Z") {
    int zh, zm;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !Digits(zone, 1, 2, zh) ||
        zone[3] != ':' || !Digits(zone, 4, 2, zm))
      return false;
    offset = (zh * 60 + zm) * 60 * (zone[0] == '-' ? -1 : 1);
  }
  utc = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se - offset;
  return true;
}

std::string PupilKey(const std::string& pupil) {
  std::string out;
  bool blank = false;
  size_t i = 0;
  while (i < pupil.size()) {
    const auto b = static_cast<unsigned char>(pupil[i]);
    char32_t u = b;
    size_t n = 1;
    if (b >= 0xC0 && b < 0xE0 && i + 1 < pupil.size()) {
      u = ((b & 0x1F) << 6) | (pupil[i + 1] & 0x3F);
      n = 2;
    } else if (b >= 0xE0 && b < 0xF0 && i + 2 < pupil.size()) {
      u = ((b & 0x0F) << 12) | ((pupil[i + 1] & 0x3F) << 6) | (pupil[i + 2] & 0x3F);
      n = 3;
    }
    i += n;
    if (u == ' ' || u == '\t' || u == 0xA0) {
      blank = true;
      continue;
    }
    if (u >= 'A' && u <= 'Z') u += 0x20;
    if (u >= 0x410 && u <= 0x42F) u += 0x20;  // А-Я
    if (u == 0x401 || u == 0x451) u = 0x435;  // Ё, ё as е
    if (blank && !out.empty()) out += ' ';
    blank = false;
    platform::AppendUtf8(out, u);
  }
  return out;
}

bool ParseRecord(const std::string& line, Record& r, std::string& why) {
  simdjson::dom::element doc;
  if (Parser().parse(line.data(), line.size(), true).get(doc) != simdjson::SUCCESS) {
    why = "not JSON";
    return false;
  }
  simdjson::dom::object j;
  if (doc.get_object().get(j) != simdjson::SUCCESS) {
    why = "not a results record";
    return false;
  }
  simdjson::dom::element v;
  int64_t number = 0;
  if (j["version"].get(v) != simdjson::SUCCESS || !Integer(v, number)) {
    why = "not a results record (no \"version\")";
    return false;
  }
  if (number != kKnownVersion) {
    why = "record version " + std::to_string(number) + " is not understood by this report";
    return false;
  }
  r.version = static_cast<int>(number);
  if (!Text(j, "surname", r.surname, why) || !Text(j, "name", r.name, why) ||
      !Text(j, "pupil", r.pupil, why) || !Text(j, "lesson", r.lesson, why) ||
      !Text(j, "started", r.started, why) || !Text(j, "finished", r.finished, why) ||
      !Text(j, "host", r.host, why))
    return false;
  if (!Field(j, "class", v, why)) return false;
  if (!Integer(v, number) || number < 5 || number > 9) {
    why = "\"class\" is not 5-9";
    return false;
  }
  r.classNumber = static_cast<int>(number);
  if (!Field(j, "menu", v, why)) return false;
  simdjson::dom::array menu;
  if (v.get_array().get(menu) != simdjson::SUCCESS) {
    why = "\"menu\" is not a list";
    return false;
  }
  r.menu.clear();
  for (simdjson::dom::element m : menu) {
    std::string_view text;
    if (m.get_string().get(text) != simdjson::SUCCESS) {
      why = "\"menu\" is not a list of texts";
      return false;
    }
    r.menu.emplace_back(text);
  }
  if (!ParseIsoTime(r.started, r.startedUtc)) {
    why = "\"started\" is not a time";
    return false;
  }
  if (!ParseIsoTime(r.finished, r.finishedUtc)) {
    why = "\"finished\" is not a time";
    return false;
  }
  static const char* const kCounters[4] = {"questions", "letters", "signs", "joins"};
  for (int k = 0; k < 4; ++k)
    if (!Counter(j, kCounters[k], r.counters[k], why)) return false;
  if (!Field(j, "mark", v, why)) return false;
  if (v.is_null()) {
    r.mark = 0;
  } else if (Integer(v, number) && number >= 1 && number <= 5) {
    r.mark = static_cast<int>(number);
  } else {
    why = "\"mark\" is not 1-5 or null";
    return false;
  }
  if (!Field(j, "gave_up", v, why)) return false;
  bool gaveUp = false;
  if (v.get_bool().get(gaveUp) != simdjson::SUCCESS) {
    why = "\"gave_up\" is not true or false";
    return false;
  }
  r.gaveUp = gaveUp;
  return true;
}

void ReadJournalText(const std::string& text, const std::string& fileName, ReadResult& into) {
  ++into.filesSeen;
  size_t pos = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  int lineNumber = 0, skipped = 0, read = 0;
  Record record;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::string why;
    if (ParseRecord(line, record, why)) {
      record.line = std::move(line);
      into.records.push_back(std::move(record));
      record = Record{};
      ++read;
      continue;
    }
    if (last && why == "not JSON") why = "a torn last line (not JSON)";
    if (++skipped <= kWarningsPerFile)
      into.warnings.push_back(fileName + ":" + std::to_string(lineNumber) + ": skipped: " + why);
  }
  if (skipped > kWarningsPerFile)
    into.warnings.push_back(fileName + ": skipped " + std::to_string(skipped - kWarningsPerFile) +
                            " more lines");
  if (read > 0) ++into.filesRead;
}

std::vector<std::string> JournalFiles(const std::vector<std::string>& paths,
                                      std::vector<std::string>& warnings) {
  std::vector<std::string> files;
  for (const std::string& p : paths) {
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    if (ec || !fs::exists(st)) {
      warnings.push_back(p + ": no such file or folder");
      continue;
    }
    if (!fs::is_directory(st)) {
      files.push_back(p);
      continue;
    }
    std::vector<std::string> found;
    fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code fe;
      if (it->is_regular_file(fe) && IsJournalName(it->path()))
        found.push_back(it->path().string());
    }
    if (ec) warnings.push_back(p + ": " + ec.message());
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

void ReadJournalFiles(const std::vector<std::string>& files, ReadResult& into) {
  for (const std::string& f : files) {
    safefile::Status status;
    const int fd = safefile::OpenRegularForReading(f, status);
    if (fd < 0) {
      into.warnings.push_back(f + ": " + status.message);
      continue;
    }
    std::string text;
    char buf[1 << 16];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    const bool failed = n < 0;
    ::close(fd);
    if (failed) {
      into.warnings.push_back(f + ": cannot be read");
      continue;
    }
    ReadJournalText(text, f, into);
  }
}

}  // namespace report
