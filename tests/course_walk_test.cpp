// Every lesson of the sample course opened in the real tutor, headless: a pupil
// types a name, picks the class, walks the menus down to the lesson, sees its
// title on the top row and gives up with Esc and "Да". The run must end with
// the key script used up (status 3) or cleanly, never with a fatal stop.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "tests/support/course_menus.h"
#include "tools/course_source.h"

namespace fs = std::filesystem;

namespace {

using course_menus::Target;

std::string TitleOf(const fs::path& lesson) {
  std::ifstream in(lesson);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("@H", 0) == 0 && std::getline(in, line)) return line;
  return {};
}

// Row 0 of a snapshot ends with the lesson title in its last columns.
bool TitleShown(const fs::path& snaps, const std::string& cp866) {
  for (const auto& e : fs::directory_iterator(snaps)) {
    if (e.path().extension() != ".bin") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string cells{std::istreambuf_iterator<char>(in), {}};
    if (cells.size() < 160) continue;
    std::string row;
    for (int c = 0; c < 80; ++c) row += cells[static_cast<size_t>(c) * 2];
    if (row.size() >= cp866.size() + 1 && row.compare(79 - cp866.size(), cp866.size(), cp866) == 0)
      return true;
  }
  return false;
}

}  // namespace

TEST(CourseWalk, EveryLessonOfEveryClassOpensInTheTutor) {
  char pattern[] = "/tmp/course-walk-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  int opened = 0, named = 0;
  for (int cls = 5; cls <= 9; ++cls) {
    const fs::path dir = fs::path(TUTOR_SOURCE_DIR) / "course" / std::to_string(cls);
    std::vector<Target> targets;
    ASSERT_TRUE(course_menus::LessonsOfMenu((dir / "menu.txt").string(), targets));
    EXPECT_GE(targets.size(), 15u) << "class " << cls << ": at least 15 lessons in the menus";
    named += static_cast<int>(targets.size());
    for (const Target& t : targets) {
      std::string keys = course_menus::KeysToLesson(cls, t);
      keys += "Esc\nEnter\n";  // the give-up dialog, on "Да"
      const fs::path run = root / (std::to_string(cls) + "-" + t.lesson);
      fs::create_directories(run);
      std::ofstream(run / "keys.txt") << keys;
      const std::string cmd = std::string(TUTOR_BIN_DIR) + "/tutor --headless " +
                              (run / "keys.txt").string() + " --snapshots " +
                              (run / "snaps").string() + " --seed 7 2>" +
                              (run / "stderr.txt").string();
      const int st = std::system(cmd.c_str());
      std::ifstream err(run / "stderr.txt");
      const std::string stderrText{std::istreambuf_iterator<char>(err), {}};
      ASSERT_TRUE(WIFEXITED(st)) << t.lesson << ": the tutor did not exit";
      const int code = WEXITSTATUS(st);
      EXPECT_TRUE(code == 3 || code == 0)
          << "class " << cls << ", " << t.menuText << ": status " << code << " " << stderrText;
      std::string title;
      ASSERT_TRUE(platform::Utf8ToCp866(TitleOf(dir / (t.lesson + ".les")), title));
      ASSERT_FALSE(title.empty()) << t.lesson;
      EXPECT_TRUE(TitleShown(run / "snaps", title))
          << "class " << cls << ", " << t.menuText << ": title never shown";
      opened += TitleShown(run / "snaps", title);
    }
  }
  EXPECT_EQ(opened, named) << "every lesson a menu names shows its title";
  fs::remove_all(root);
}
