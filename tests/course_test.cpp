// The sample course as built beside the programs: every class's menu loads, every
// lesson it names loads from its offset, passes the authors' check as the tutor
// reads it, and holds a real exercise; across the course every kind of task
// appears several times.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "lessondata/script_reader.h"
#include "lessondata/section_loader.h"
#include "platform/dosfile.h"
#include "tests/support/test_support.h"
#include "tools/check.h"
#include "tools/course_source.h"

namespace {

lessonc::SourceFile ScriptSource(const std::string& name) {
  lessonc::SourceFile f;
  f.path = name;
  std::string line;
  int n = 0;
  while (!AtScriptEnd()) {
    ReadScriptLine(line);
    f.lines.push_back({++n, line});
  }
  return f;
}

std::string Problems(const lessonc::CheckReport& r) {
  std::string s;
  for (const auto& p : r.problems) s += lessonc::FormatProblem(p, lessonc::Lang::En) + "\n";
  return s;
}

// The largest number of things a pupil answers in one exercise of the lesson:
// places of a W or D body, lines of an O body, questions of a reading block, or
// the answer-choice questions of the lesson taken together.
int LargestExercise(const lessonc::SourceFile& f, std::map<std::string, int>& kinds) {
  int best = 0, choices = 0;
  char current = 0;
  int items = 0;
  bool inBody = false;
  auto close = [&]() {
    best = std::max(best, items);
    items = 0;
  };
  for (const auto& l : f.lines) {
    const std::string& t = l.text;
    if (t.size() >= 2 && t[0] == '@') {
      const char k = t[1];
      if (current == 'R' && (k == 'S' || k == 'Q' || k == 'q' || k == 'I')) {
        ++kinds[std::string(1, k == 'S' ? 'S' : k) + (k == 'S' ? "" : " in R")];
        ++items;
        continue;
      }
      close();
      current = k;
      inBody = false;
      ++kinds[std::string(1, k)];
      if (k == 'Q' || k == 'q') ++choices;
      continue;
    }
    if (t.find("#R") != std::string::npos && current == 'R') {
      close();
      current = 0;
      continue;
    }
    if (!t.empty() && t[0] == '$') {
      inBody = true;
      continue;
    }
    if (!inBody || t.empty() || t[0] == '#') continue;
    if (current == 'W' || current == 'D' || current == 'd')
      for (char c : t) items += c == '<';
    if (current == 'O') ++items;
  }
  close();
  return std::max(best, choices);
}

}  // namespace

TEST(Course, EveryClassLoadsPassesTheCheckAndHoldsRealExercises) {
  std::map<std::string, int> kinds;
  for (char cls = '5'; cls <= '9'; ++cls) {
    testing_support::FreshMachine();
    platform::SetProgramPath(std::string(TUTOR_BIN_DIR) + "/tutor");
    const std::string menuName = std::string(1, cls) + "00.ovl";
    const std::string lessonName = std::string(1, cls) + "00.cod";
    ASSERT_TRUE(LoadSection(menuName, 0)) << menuName;
    const lessonc::SourceFile menu = ScriptSource(menuName);
    ReleaseSection();

    std::set<int32_t> offsets;
    for (const lessonc::MenuLineParts& p : lessonc::SplitMenu(menu)) {
      if (p.kind != lessonc::MenuLineParts::Kind::Line || p.text == "$" || p.value.empty())
        continue;
      if (p.value[0] == '[') continue;
      int32_t v = 0;
      ASSERT_TRUE(lessonc::ParseMenuNumber(p.value, v)) << menuName << ": " << p.value;
      offsets.insert(v);
    }
    EXPECT_GE(offsets.size(), 15u) << menuName << ": at least 15 lessons";
    lessonc::CheckReport menuReport;
    lessonc::CheckMenu(menu, {}, std::vector<uint32_t>(offsets.begin(), offsets.end()), menuReport);
    EXPECT_TRUE(menuReport.Clean()) << Problems(menuReport);
    for (int32_t off : offsets) {
      ASSERT_TRUE(LoadSection(lessonName, off));
      const lessonc::SourceFile lesson = ScriptSource(lessonName + "@" + std::to_string(off));
      ReleaseSection();
      lessonc::CheckReport report;
      lessonc::CheckLesson(lesson, report);
      EXPECT_TRUE(report.Clean()) << Problems(report);
      EXPECT_GE(LargestExercise(lesson, kinds), 8)
          << lesson.path << ": an exercise of at least 8 items";
    }
  }
  for (const char* k : {"H", "T", "Q", "q", "I", "W", "D", "d", "O", "R", "S", "Q in R"})
    EXPECT_GE(kinds[k], 3) << "directive " << k << " across the course";
}
