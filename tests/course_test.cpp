// The sample course as built beside the programs: every class's menu loads, every
// lesson it names loads from its offset and reads as a well-formed script.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lessondata/script_reader.h"
#include "lessondata/section_loader.h"
#include "platform/dosfile.h"
#include "tests/support/test_support.h"
#include "tools/course_source.h"

namespace {

std::vector<std::string> ScriptLines() {
  std::vector<std::string> lines;
  std::string line;
  while (!AtScriptEnd()) {
    ReadScriptLine(line);
    lines.push_back(line);
  }
  return lines;
}

// Checks the bodies of H, T and Q the way their exercises read them.
void CheckLesson(const std::vector<std::string>& lines, const std::string& what) {
  size_t i = 0;
  while (i < lines.size() && !(lines[i].size() > 1 && lines[i][0] == '@')) ++i;
  ASSERT_LT(i, lines.size()) << what << ": no directive";
  EXPECT_EQ(lines[i], "@H") << what << ": lessons start with their title";
  int questions = 0;
  while (i < lines.size()) {
    const std::string& d = lines[i++];
    ASSERT_TRUE(d.size() >= 2 && d[0] == '@') << what << ": stray line " << d;
    const char letter = d[1];
    ASSERT_TRUE(letter == 'H' || letter == 'T' || letter == 'Q') << what << ": directive " << d;
    if (letter == 'H') {
      ASSERT_LT(i, lines.size());
      EXPECT_FALSE(lines[i].empty()) << what;
      EXPECT_LE(lines[i].size(), 43u) << what << ": a title of one results row";
      ++i;
      continue;
    }
    size_t width = 0;
    bool dollar = letter != 'Q', plus = letter != 'Q', end = false;
    for (; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      width = std::max(width, l.size());
      if (!l.empty() && l[0] == '$') dollar = true;
      if (dollar && !l.empty() && l[0] == '+') plus = true;
      if (!l.empty() && l[0] == '#') {
        end = true;
        ++i;
        break;
      }
    }
    EXPECT_TRUE(dollar && plus && end) << what << ": body of @" << letter;
    EXPECT_LE(width, 70u) << what << ": lines fit the box";
    if (letter == 'Q') ++questions;
  }
  EXPECT_GE(questions, 2) << what;
}

}  // namespace

TEST(Course, EveryClassLoadsWithItsLessons) {
  for (char cls = '5'; cls <= '9'; ++cls) {
    testing_support::FreshMachine();
    platform::SetProgramPath(std::string(TUTOR_BIN_DIR) + "/tutor");
    const std::string menuName = std::string(1, cls) + "00.ovl";
    const std::string lessonName = std::string(1, cls) + "00.cod";
    ASSERT_TRUE(LoadSection(menuName, 0)) << menuName;
    lessonc::SourceFile menu;
    menu.path = menuName;
    int n = 0;
    for (const std::string& l : ScriptLines()) menu.lines.push_back({++n, l});
    ReleaseSection();

    std::set<int32_t> offsets;
    for (const lessonc::MenuLineParts& p : lessonc::SplitMenu(menu)) {
      if (p.kind != lessonc::MenuLineParts::Kind::Line || p.text == "$" || p.value.empty()) continue;
      if (p.value[0] == '[') continue;
      int32_t v = 0;
      ASSERT_TRUE(lessonc::ParseMenuNumber(p.value, v)) << menuName << ": " << p.value;
      offsets.insert(v);
    }
    EXPECT_GE(offsets.size(), 2u) << menuName;
    for (int32_t off : offsets) {
      ASSERT_TRUE(LoadSection(lessonName, off));
      CheckLesson(ScriptLines(), lessonName + "@" + std::to_string(off));
      ReleaseSection();
    }
  }
}
