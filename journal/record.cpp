#include "journal/record.h"

#include <cstdio>
#include <ctime>

#include "platform/cp866.h"

namespace journal {

namespace {

std::string Utf8(std::string_view cp866) {
  return platform::Cp866ToUtf8(cp866);
}

std::string Pair(int16_t given, int16_t right) {
  return "[" + std::to_string(given) + "," + std::to_string(right) + "]";
}

int64_t WallSeconds(uint64_t programMs, const RunFacts& run) {
  const int64_t ms = run.wallMsAtStart + static_cast<int64_t>(programMs - run.programMsAtStart);
  return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string IsoLocalTime(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  const long offset = local.tm_gmtoff / 60;  // minutes east of UTC
  const long a = offset < 0 ? -offset : offset;
  char zone[32];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', a / 60, a % 60);
  return std::string(stamp) + zone;
}

std::string RecordLine(const LessonOutcome& o, const RunFacts& run) {
  const std::string surname = Utf8(o.surname);
  const std::string name = Utf8(o.name);
  const std::string pupil = surname.empty() ? name : surname + " " + name;
  std::string menu = "[";
  for (size_t i = 0; i < o.menuPath.size(); ++i) {
    if (i > 0) menu += ",";
    menu += JsonString(Utf8(o.menuPath[i]));
  }
  menu += "]";

  std::string line = "{";
  line += "\"surname\":" + JsonString(surname);
  line += ",\"name\":" + JsonString(name);
  line += ",\"pupil\":" + JsonString(pupil);
  line += ",\"class\":" + std::to_string(o.classNumber);
  line += ",\"lesson\":" + JsonString(Utf8(o.title));
  line += ",\"menu\":" + menu;
  line += ",\"started\":\"" + IsoLocalTime(WallSeconds(o.startedMs, run)) + "\"";
  line += ",\"finished\":\"" + IsoLocalTime(WallSeconds(o.finishedMs, run)) + "\"";
  line += ",\"questions\":" + Pair(o.questionsGiven, o.questionsRight);
  line += ",\"letters\":" + Pair(o.lettersGiven, o.lettersRight);
  line += ",\"signs\":" + Pair(o.signsGiven, o.signsRight);
  line += ",\"joins\":" + Pair(o.joinsGiven, o.joinsRight);
  line += ",\"mark\":" + (o.mark >= 1 && o.mark <= 5 ? std::to_string(o.mark) : "null");
  line += std::string(",\"gave_up\":") + (o.gaveUp ? "true" : "false");
  line += ",\"host\":" + JsonString(run.host);
  line += ",\"version\":" + std::to_string(kRecordVersion);
  line += ",\"program\":" + JsonString(run.program);
  line += "}";
  return line;
}

}  // namespace journal
