#include "journal/earlier.h"

#include <cstdlib>
#include <sstream>

#include "platform/cp866.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The page's records as the tab-separated rows OutcomesFromRows reads; JSON is
// parsed on the page's side, where it is native.
// The formatter would break JavaScript operators such as ===.
// clang-format off
EM_JS(char*, tutor_earlier_rows_from_page, (), {
  const list = Module.tutorEarlierRecords;
  if (!Array.isArray(list)) return 0;
  const rows = [];
  for (const item of list) {
    let r = item;
    try {
      if (typeof item === 'string') r = JSON.parse(item);
    } catch (e) {
      continue;
    }
    if (!r || r.version !== 1) continue;
    // No backslash may stand in this body: it is copied into a C string.
    const tab = String.fromCharCode(9);
    const pair = function(p) { return (Array.isArray(p) ? p : [0, 0]).join(tab); };
    // No empty quotes either: the compiler takes '' for a broken character constant.
    let title = String(r.lesson || String());
    for (const c of [9, 10, 13]) title = title.split(String.fromCharCode(c)).join(' ');
    rows.push([r['class'], title, pair(r.questions), pair(r.letters), pair(r.signs),
               pair(r.joins), r.mark || 0, r.gave_up ? 1 : 0].join(tab));
  }
  const text = rows.join(String.fromCharCode(10));
  const size = lengthBytesUTF8(text) + 1;
  const bytes = _malloc(size);
  stringToUTF8(text, bytes, size);
  return bytes;
});
// clang-format on
#endif

namespace journal {

namespace {

std::string ToCp866(const std::string& utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    std::string part;
    size_t bad = 0;
    if (platform::Utf8ToCp866(std::string_view(utf8).substr(i), part, &bad)) {
      out += part;
      break;
    }
    out += part;
    out += '?';
    i += bad + 1;
    while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

bool Number(const std::string& text, int lo, int hi, int16_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int16_t>(v);
  return true;
}

}  // namespace

std::vector<LessonOutcome> OutcomesFromRows(const std::string& text) {
  std::vector<LessonOutcome> outcomes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    size_t from = 0;
    while (true) {
      const size_t tab = line.find('\t', from);
      f.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    if (f.size() != 12) continue;
    LessonOutcome o;
    int16_t gaveUp = 0;
    int16_t* counters[8] = {&o.questionsGiven, &o.questionsRight, &o.lettersGiven, &o.lettersRight,
                            &o.signsGiven,     &o.signsRight,     &o.joinsGiven,   &o.joinsRight};
    bool ok = Number(f[0], 5, 9, o.classNumber) && Number(f[10], 0, 5, o.mark) &&
              Number(f[11], 0, 1, gaveUp);
    for (int k = 0; k < 8 && ok; ++k) ok = Number(f[2 + k], -32768, 32767, *counters[k]);
    if (!ok) continue;
    o.title = ToCp866(f[1]);
    o.gaveUp = gaveUp == 1;
    outcomes.push_back(std::move(o));
  }
  return outcomes;
}

void TakeEarlierRecordsFromPage() {
#ifdef __EMSCRIPTEN__
  char* rows = tutor_earlier_rows_from_page();
  if (!rows) return;
  SetEarlierOutcomes(OutcomesFromRows(rows));
  std::free(rows);
#endif
}

}  // namespace journal
