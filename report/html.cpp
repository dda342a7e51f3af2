// The teacher's sheet: per class a table of pupils x lessons with every
// attempt's mark, each pupil's mean mark and time spent, each lesson's mean
// mark and a bar chart of its marks. Inline CSS and SVG only.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "report/outputs.h"

namespace report {

namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// "4,3": one decimal with the Russian comma.
std::string Mean(int sum, int count) {
  if (count == 0) return "—";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(sum) / count);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string Duration(int64_t seconds) {
  const int64_t minutes = (seconds + 30) / 60;
  char buf[32];
  if (minutes >= 60)
    std::snprintf(buf, sizeof buf, "%lld ч %02lld мин", static_cast<long long>(minutes / 60),
                  static_cast<long long>(minutes % 60));
  else
    std::snprintf(buf, sizeof buf, "%lld мин", static_cast<long long>(minutes));
  return buf;
}

const char* const kCss = R"(
@page { size: A4 landscape; margin: 10mm; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 11px; color: #222; margin: 12px; }
h1 { font-size: 18px; margin: 0 0 4px; }
h2 { font-size: 15px; margin: 16px 0 6px; }
p.facts { margin: 0 0 8px; color: #555; }
section.class { page-break-after: always; break-after: page; }
section.class:last-child { page-break-after: auto; break-after: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #999; padding: 2px 4px; text-align: center; vertical-align: middle; }
thead th.lesson { height: 190px; min-width: 34px; vertical-align: bottom; font-weight: normal; }
thead th.lesson div { writing-mode: vertical-rl; transform: rotate(180deg); max-height: 190px;
  max-width: 44px; overflow: hidden; text-align: left; margin: 0 auto; }
tbody th, tfoot th { text-align: left; white-space: nowrap; font-weight: normal; }
tfoot th, tfoot td { background: #f2f2f2; }
td.sum { font-weight: bold; white-space: nowrap; }
span.m { display: inline-block; min-width: 14px; margin: 1px; padding: 0 2px; border-radius: 3px;
  font-weight: bold; }
.m5 { background: #2e7d32; color: #fff; } .m4 { background: #9ccc65; }
.m3 { background: #ffe082; } .m2 { background: #ffa726; } .m1 { background: #e53935; color: #fff; }
.gu { background: #757575; color: #fff; font-weight: normal; font-size: 9px; }
.nm { background: #e0e0e0; font-weight: normal; }
p.legend span.m { margin-right: 2px; }
)";

const char* const kMarkFill[6] = {"", "#e53935", "#ffa726", "#ffe082", "#9ccc65", "#2e7d32"};

// Five bars, one per mark, as high as the share of that mark.
std::string MarkChart(const int (&count)[6]) {
  int most = 0;
  for (int m = 1; m <= 5; ++m) most = std::max(most, count[m]);
  std::string svg = "<svg width=\"50\" height=\"46\" viewBox=\"0 0 50 46\" role=\"img\"><title>";
  for (int m = 1; m <= 5; ++m)
    svg += (m > 1 ? ", " : "") + std::to_string(m) + ": " + std::to_string(count[m]);
  svg += "</title>";
  for (int m = 1; m <= 5; ++m) {
    const int h = most ? (count[m] * 30 + most - 1) / most : 0;
    const int x = (m - 1) * 10;
    svg += "<rect x=\"" + std::to_string(x + 1) + "\" y=\"" + std::to_string(34 - h) +
           "\" width=\"8\" height=\"" + std::to_string(h) + "\" fill=\"" + kMarkFill[m] + "\"/>";
    svg += "<text x=\"" + std::to_string(x + 5) +
           "\" y=\"44\" font-size=\"9\" text-anchor=\"middle\">" + std::to_string(m) + "</text>";
  }
  return svg + "</svg>";
}

std::string Badge(const Record& r) {
  if (r.gaveUp) return "<span class=\"m gu\" title=\"" + Escape(r.started) + "\">Отказ</span>";
  if (r.mark == 0)
    return "<span class=\"m nm\" title=\"без оценки, " + Escape(r.started) + "\">✓</span>";
  const std::string m = std::to_string(r.mark);
  return "<span class=\"m m" + m + "\" title=\"" + Escape(r.started) + "\">" + m + "</span>";
}

struct Pupil {
  std::string shown;                                      // the first spelling met
  std::map<size_t, std::vector<const Record*>> attempts;  // by lesson column
  int markSum = 0, markCount = 0;
  std::map<std::tuple<std::string, int64_t>, int64_t> sittings;  // (host, start) -> end
};

std::string ClassSheet(int classNumber, const std::vector<const Record*>& records) {
  std::vector<std::string> lessons;  // columns, in the order first met
  std::map<std::string, size_t> lessonColumn;
  std::map<std::string, Pupil> pupils;  // by PupilKey
  for (const Record* r : records) {
    auto [it, added] = lessonColumn.emplace(r->lesson, lessons.size());
    if (added) lessons.push_back(r->lesson);
    Pupil& p = pupils[PupilKey(r->pupil)];
    if (p.shown.empty()) p.shown = r->pupil;
    p.attempts[it->second].push_back(r);
    if (r->mark && !r->gaveUp) {
      p.markSum += r->mark;
      ++p.markCount;
    }
    // The rows of one lesson share its start: count its time once, to its last row.
    int64_t& end = p.sittings[{r->host, r->startedUtc}];
    end = std::max(end, r->finishedUtc);
  }
  std::vector<const Pupil*> order;
  for (const auto& [key, p] : pupils) order.push_back(&p);

  std::string out = "<section class=\"class\"><h2>" + std::to_string(classNumber) +
                    " класс</h2>\n<table>\n<thead><tr><th>Ученик</th>";
  for (const std::string& l : lessons)
    out += "<th class=\"lesson\" title=\"" + Escape(l) + "\"><div>" + Escape(l) + "</div></th>";
  out += "<th>Средняя<br>оценка</th><th>Время</th></tr></thead>\n<tbody>\n";
  for (const Pupil* p : order) {
    out += "<tr><th>" + Escape(p->shown) + "</th>";
    for (size_t c = 0; c < lessons.size(); ++c) {
      out += "<td>";
      const auto it = p->attempts.find(c);
      if (it != p->attempts.end())
        for (const Record* r : it->second) out += Badge(*r);
      out += "</td>";
    }
    int64_t spent = 0;
    for (const auto& [sitting, end] : p->sittings)
      spent += std::max<int64_t>(0, end - std::get<1>(sitting));
    out += "<td class=\"sum\">" + Mean(p->markSum, p->markCount) + "</td><td class=\"sum\">" +
           Duration(spent) + "</td></tr>\n";
  }
  out += "</tbody>\n<tfoot><tr><th>Средняя оценка</th>";
  std::vector<std::array<int, 6>> counts(lessons.size(), std::array<int, 6>{});
  for (const Record* r : records)
    if (r->mark && !r->gaveUp) ++counts[lessonColumn[r->lesson]][r->mark];
  for (size_t c = 0; c < lessons.size(); ++c) {
    int sum = 0, n = 0;
    for (int m = 1; m <= 5; ++m) {
      sum += m * counts[c][m];
      n += counts[c][m];
    }
    out += "<td class=\"sum\">" + Mean(sum, n) + "</td>";
  }
  out += "<td></td><td></td></tr>\n<tr><th>Оценки 1–5</th>";
  for (size_t c = 0; c < lessons.size(); ++c) {
    int plain[6];
    for (int m = 0; m < 6; ++m) plain[m] = counts[c][m];
    out += "<td>" + MarkChart(plain) + "</td>";
  }
  out += "<td></td><td></td></tr></tfoot>\n</table></section>\n";
  return out;
}

}  // namespace

std::string Html(const std::vector<Record>& records, const HtmlFacts& facts) {
  std::string first = facts.filter.since, last = facts.filter.until;
  if (!records.empty()) {
    std::string lo = records.front().started.substr(0, 10), hi = lo;
    for (const Record& r : records) {
      lo = std::min(lo, r.started.substr(0, 10));
      hi = std::max(hi, r.finished.substr(0, 10));
    }
    if (first.empty()) first = lo;
    if (last.empty()) last = hi;
  }
  std::map<int, std::vector<const Record*>> byClass;
  for (const Record& r : records) byClass[r.classNumber].push_back(&r);

  std::string out =
      "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Результаты учеников</title>\n<style>";
  out += kCss;
  out += "</style>\n</head>\n<body>\n<h1>Результаты учеников</h1>\n<p class=\"facts\">";
  if (!first.empty()) out += "С " + Escape(first) + " по " + Escape(last) + " · ";
  out += "прочитано файлов: " + std::to_string(facts.filesRead) +
         " · записей: " + std::to_string(records.size()) + "</p>\n";
  out +=
      "<p class=\"legend facts\"><span class=\"m m5\">5</span>…<span class=\"m m1\">1</span> "
      "оценки попыток по порядку · <span class=\"m gu\">Отказ</span> урок брошен · "
      "<span class=\"m nm\">✓</span> урок без оценки</p>\n";
  if (records.empty()) out += "<p>Нет записей.</p>\n";
  for (const auto& [cls, list] : byClass) out += ClassSheet(cls, list);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace report
