// Every lesson of the sample course done right in the real tutor, headless: a
// pupil walks the menus to the lesson and answers every task with the keys
// lessonc works out from the lesson (tools/answer_keys). Each part of the
// lesson must end on its grading screen with the mark 5, or, without one, with
// every counter full; an expected answer no key types is a failure at its
// file:line, and a wrong answer is named by the screen row that shows it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "tests/support/course_menus.h"
#include "tools/answer_keys.h"
#include "tools/course_source.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kSeed = 7;
constexpr int kPupilNameLength = 4;  // "Петя"

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What is wrong with one journal record, or "" when the part was done right.
std::string RecordFault(const std::string& record) {
  if (record.find("\"gave_up\":false") == std::string::npos) return "given up";
  if (record.find("\"mark\":5") != std::string::npos) return {};
  if (record.find("\"mark\":null") == std::string::npos) return "a mark below 5";
  // No grading screen: every counter full.
  for (const char* name : {"questions", "letters", "signs", "joins"}) {
    const size_t at = record.find("\"" + std::string(name) + "\":[");
    if (at == std::string::npos) return std::string("no ") + name + " counter";
    unsigned given = 0, right = 0;
    if (std::sscanf(record.c_str() + at + std::strlen(name) + 4, "%u,%u", &given, &right) != 2)
      return std::string("an unreadable ") + name + " counter";
    if (given != right) return std::string("not every one of the ") + name + " right";
  }
  return {};
}

std::string GradingWord() {
  std::string word;
  platform::Utf8ToCp866("оценку", word);
  return word;
}

// The first screen that shows an answer in the wrong-answer colour (outside
// the grading screen, whose mark has that colour too): its row, as text.
std::string FirstWrongRow(const fs::path& snaps) {
  for (int n = 1;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.bin", n);
    const std::string cells = ReadAll(snaps / name);
    if (cells.size() < 4000) return "(no screen shows a wrong answer)";
    std::string screen;
    for (int i = 0; i < 2000; ++i) screen += cells[static_cast<size_t>(i) * 2];
    if (screen.find(GradingWord()) != std::string::npos) continue;
    for (int r = 1; r < 24; ++r)
      for (int c = 0; c < 80; ++c)
        if (static_cast<uint8_t>(cells[static_cast<size_t>(r * 80 + c) * 2 + 1]) == 0x25)
          return std::string(name) + " row " + std::to_string(r) + ": " +
                 platform::Cp866ToUtf8(screen.substr(static_cast<size_t>(r) * 80, 80));
  }
}

}  // namespace

TEST(CourseAnswers, EveryLessonDoneRightEndsWithTheMarkFive) {
  lessonc::KeyTable table;
  std::string error;
  ASSERT_TRUE(lessonc::ReadKeyTable(std::string(TUTOR_BIN_DIR) + "/russ_key.tab", table, error))
      << error;
  char pattern[] = "/tmp/course-answers-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  int lessons = 0, doneRight = 0;
  for (int cls = 5; cls <= 9; ++cls) {
    const fs::path dir = fs::path(TUTOR_SOURCE_DIR) / "course" / std::to_string(cls);
    std::vector<course_menus::Target> targets;
    ASSERT_TRUE(course_menus::LessonsOfMenu((dir / "menu.txt").string(), targets));
    for (const course_menus::Target& t : targets) {
      ++lessons;
      const std::string where =
          "class " + std::to_string(cls) + ", " + t.lesson + " (" + t.menuText + ")";
      lessonc::SourceFile src;
      lessonc::Diagnostics diag;
      ASSERT_TRUE(lessonc::ReadSource((dir / (t.lesson + ".les")).string(), src, diag)) << where;
      lessonc::AnswerKeyOptions options;
      options.seed = kSeed;
      options.nameLength = kPupilNameLength;
      const lessonc::AnswerKeys answers = lessonc::RightAnswerKeys(src, table, options);
      for (const std::string& u : answers.untypable)
        ADD_FAILURE() << where << ": cannot be typed: " << u;

      const fs::path run = root / (std::to_string(cls) + "-" + t.lesson);
      fs::create_directories(run / "results");
      std::ofstream(run / "keys.txt") << course_menus::KeysToLesson(cls, t) << answers.script;
      const auto tutor = [&](bool snapshots) {
        const std::string cmd =
            std::string(TUTOR_BIN_DIR) + "/tutor --headless " + (run / "keys.txt").string() +
            " --results " + (run / "results").string() + " --seed " + std::to_string(kSeed) +
            (snapshots ? " --snapshots " + (run / "snaps").string() : std::string()) + " 2>" +
            (run / "stderr.txt").string();
        return std::system(cmd.c_str());
      };
      const int st = tutor(false);
      ASSERT_TRUE(WIFEXITED(st)) << where << ": the tutor did not exit";
      // The script ends at the menu the finished lesson goes back to.
      EXPECT_EQ(WEXITSTATUS(st), 3) << where << ": " << ReadAll(run / "stderr.txt");

      std::vector<std::string> records;
      for (const auto& e : fs::directory_iterator(run / "results")) {
        std::istringstream in(ReadAll(e.path()));
        for (std::string line; std::getline(in, line);)
          if (!line.empty()) records.push_back(line);
      }
      std::string faults;
      for (const std::string& r : records)
        if (const std::string f = RecordFault(r); !f.empty()) faults += "\n  " + f + ": " + r;
      if (records.empty()) faults = "\n  the lesson wrote no result (it never ended)";
      if (faults.empty()) {
        ++doneRight;
        fs::remove_all(run);
        continue;
      }
      fs::remove_all(run / "results");
      fs::create_directories(run / "results");
      tutor(true);
      ADD_FAILURE() << where << ": not done right:" << faults
                    << "\n  the first wrong answer: " << FirstWrongRow(run / "snaps")
                    << "\n  keys: " << (run / "keys.txt").string();
    }
  }
  EXPECT_GE(lessons, 5 * 15);
  EXPECT_EQ(doneRight, lessons) << "every lesson of the course done right";
  if (doneRight == lessons) fs::remove_all(root);
}
