// The built `tutor` run headless from a folder holding only a link to it, a key
// table and a small course compiled with lessonc: name, class, submenu, a lesson,
// the grading screen, the results log, back to the classes and out with "Да".
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace fs = std::filesystem;
using namespace platform::literals;

namespace {

struct Shot {
  std::vector<uint8_t> cells;
  uint8_t Char(int r, int c) const { return cells[(r * 80 + c) * 2]; }
  uint8_t Attr(int r, int c) const { return cells[(r * 80 + c) * 2 + 1]; }
  std::string Bytes(int r, int c, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(Char(r, c + i));
    return s;
  }
};

class TutorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tutor-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    prog_ = root_ / "prog";
    fs::create_directories(prog_);
    fs::create_symlink(fs::path(TUTOR_BIN_DIR) / "tutor", prog_ / "tutor");
    fs::copy_file(fs::path(TUTOR_BIN_DIR) / "russ_key.tab", prog_ / "russ_key.tab");
  }
  void TearDown() override { fs::remove_all(root_); }

  void WriteText(const fs::path& p, std::string_view cp866) {
    std::ofstream(p, std::ios::binary)
        .write(cp866.data(), static_cast<std::streamsize>(cp866.size()));
  }
  std::string Encode(const std::string& name, std::string_view text) {
    WriteText(root_ / (name + ".txt"), text);
    const std::string cmd = std::string(TUTOR_BIN_DIR) + "/lessonc encode " +
                            (root_ / (name + ".txt")).string() + " " +
                            (root_ / (name + ".sec")).string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(root_ / (name + ".sec"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Class 7: a root menu with a submenu holding the first lesson.
  void WriteCourse() {
    const std::string l1 =
        Encode("l1", "комментарий\r\n@H\r\nПервый урок\r\n@Q\r\n@T\r\n@I\r\n@X\r\n"_866);
    const std::string l2 = Encode("l2", "@H\r\nВторой урок\r\n@T\r\n"_866);
    std::ofstream(prog_ / "700.cod", std::ios::binary) << l1 << l2;
    const std::string menu =
        std::string("[M0]\r\nСедьмой класс.\r\n$.\r\nУроки.[M1]\r\nВторой урок."_866) +
        std::to_string(l1.size()) +
        std::string("\r\n#\r\n[М1]\r\nУроки\r\n$.\r\nПервый урок.0\r\n#\r\n"_866);
    const std::string sec = Encode("menu", menu);
    std::ofstream(prog_ / "700.ovl", std::ios::binary) << sec;
  }
  int Run(const std::string& keys) {
    WriteText(root_ / "keys.txt", keys);
    const std::string cmd = (prog_ / "tutor").string() + " --headless " +
                            (root_ / "keys.txt").string() + " --snapshots " +
                            (root_ / "snaps").string() + " --seed 1 2>" +
                            (root_ / "stderr.txt").string();
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::vector<Shot> Shots() {
    std::vector<Shot> shots;
    for (int n = 1;; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%04d.bin", n);
      std::ifstream in(root_ / "snaps" / name, std::ios::binary);
      if (!in) break;
      shots.push_back({{std::istreambuf_iterator<char>(in), {}}});
    }
    return shots;
  }
  // The first snapshot at or after `from` for which `test` holds.
  template <typename F>
  int Find(const std::vector<Shot>& shots, int from, F test) {
    for (int i = from; i < static_cast<int>(shots.size()); ++i)
      if (test(shots[i])) return i;
    return -1;
  }
  std::string Stderr() {
    std::ifstream in(root_ / "stderr.txt");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path root_, prog_;
};

}  // namespace

TEST_F(TutorRun, NameClassMenusLessonGradingLogAndLeave) {
  WriteCourse();
  const int status =
      Run("wait:500 Space\n"
          "Shift+\"и\" \"ванов\" Enter\n"
          "Shift+\"п\" \"етя\" Enter\n"
          "Right Right\n"
          "Enter\n"  // class 7
          "Enter\n"  // "Уроки": the submenu
          "Enter\n"  // "Первый урок"
          "Enter\n"  // the notice: the Q directive's body holds no answer
          "Enter\n"  // the grading screen
          "F1\n"     // the menus reopened along the path: the results log
          "Down Up\n"
          "Esc\n"
          "Esc\nEsc\n"  // close the submenu and the root menu
          "Esc\n"       // the leave dialog
          "Enter\n");   // on "Да"
  ASSERT_EQ(status, 0) << Stderr();
  const auto shots = Shots();
  ASSERT_FALSE(shots.empty());

  // The class strip on class 7.
  int i = Find(shots, 0, [](const Shot& s) {
    return s.Bytes(6, 6, 69) ==
               "   5 Класс       6 Класс       7 Класс       8 класс       9 класс   "_866 &&
           s.Attr(6, 35) == 0x43;
  });
  ASSERT_GE(i, 0);
  EXPECT_EQ(shots[i].Char(0, 33), 184);
  EXPECT_EQ(shots[i].Attr(6, 34), 0x20);

  // Root menu (width 13 at X = 32) and the submenu three cells right and down.
  i = Find(shots, i, [](const Shot& s) { return s.Char(5, 35) == 1 && s.Char(2, 32) == 1; });
  ASSERT_GE(i, 0);
  const Shot& menus = shots[i];
  EXPECT_EQ(menus.Bytes(3, 35, 13), "Седьмой класс"_866);
  EXPECT_EQ(menus.Char(4, 32), 10);
  EXPECT_EQ(menus.Char(4, 50), 12);
  EXPECT_EQ(menus.Char(7, 35), 10);
  EXPECT_EQ(menus.Bytes(9, 38, 11), "Первый урок"_866);
  EXPECT_EQ(menus.Attr(9, 37), 0x43);
  EXPECT_EQ(menus.Bytes(0, 37, 10), "\xBE\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC4\xC5");

  // The reading window while the lesson loads.
  i = Find(shots, i,
           [](const Shot& s) { return s.Bytes(9, 29, 21) == " Идет чтение с диска "_866; });
  // (A section that decodes without waiting may leave no snapshot of it.)

  // The Q directive reads the rest of the lesson as its question and finds no
  // answer: the task is refused with the notice that it is empty.
  i = Find(shots, 0, [](const Shot& s) {
    return s.Bytes(10, 31, 18) == "Это задание пустое"_866 &&
           s.Bytes(12, 31, 17) == " Нажмите <Enter> "_866;
  });
  ASSERT_GE(i, 0);
  EXPECT_EQ(shots[i].Bytes(0, 68, 11), "Первый урок"_866);

  // The grading screen, the title on row 0.
  i = Find(shots, i, [](const Shot& s) { return s.Bytes(19, 32, 17) == " Нажмите <Enter> "_866; });
  ASSERT_GE(i, 0);
  const Shot& grade = shots[i];
  EXPECT_EQ(grade.Bytes(5, 30, 22), "Ваши pезультаты, Петя!"_866);
  EXPECT_EQ(grade.Bytes(8, 21, 32), "     Вы ответили на  0 вопpосов,"_866);
  EXPECT_EQ(grade.Char(11, 47), 206);
  EXPECT_EQ(grade.Bytes(0, 68, 11), "Первый урок"_866);

  // The results log with the lesson's row; the blank before the 46th character.
  i = Find(shots, i, [](const Shot& s) { return s.Bytes(0, 2, 7) == "Задание"_866; });
  ASSERT_GE(i, 0);
  const Shot& log = shots[i];
  const std::string row = std::string("7│Первый урок"_866);
  EXPECT_EQ(log.Bytes(1, 0, static_cast<int>(row.size())), row);
  EXPECT_EQ(log.Bytes(1, 45, 10), " \xB3  0/0  \xB3");
  EXPECT_EQ(log.Char(1, 79), '5');
  EXPECT_EQ(log.Attr(1, 10), 0x43);

  // The leave dialog.
  i = Find(shots, i,
           [](const Shot& s) { return s.Bytes(12, 31, 19) == "    Выход в DOS    "_866; });
  ASSERT_GE(i, 0);
  EXPECT_EQ(shots[i].Attr(15, 45), 0x43);
  // The very last screen: the plain DOS screen.
  EXPECT_EQ(shots.back().Char(12, 40), ' ');
  EXPECT_EQ(shots.back().Attr(12, 40), 0x07);
}

TEST_F(TutorRun, MissingDataEndsWithStatusOne) {
  // No menu file for class 5.
  EXPECT_EQ(Run("wait:500 Space\nEnter\nEnter\nEnter\n"), 1) << Stderr();
  auto shots = Shots();
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().Bytes(0, 0, 13), "Нету 500.ovl!"_866);

  // A key table that is too short.
  fs::remove_all(root_ / "snaps");
  fs::resize_file(prog_ / "russ_key.tab", 700);
  EXPECT_EQ(Run("Enter\n"), 1);
  shots = Shots();
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.back().Bytes(0, 0, 50), "Keyboard not installed!  (Run program INSTALL.EXE)");
}

TEST_F(TutorRun, GiveUpInASecondLessonLogsRefusal) {
  const std::string body("@q\r\nСколько будет два и два?\r\n$\r\n+четыре\r\n-пять\r\n#\r\n"_866);
  const std::string l1 = Encode("l1", std::string("@H\r\nПервый урок\r\n"_866) + body);
  const std::string l2 = Encode("l2", std::string("@H\r\nВторой урок\r\n"_866) + body);
  std::ofstream(prog_ / "700.cod", std::ios::binary) << l1 << l2;
  const std::string menu =
      std::string("[M0]\r\nСедьмой класс.\r\n$.\r\nУроки.[M1]\r\nВторой урок."_866) +
      std::to_string(l1.size()) +
      std::string("\r\n#\r\n[M1]\r\nУроки\r\n$.\r\nПервый урок.0\r\n#\r\n"_866);
  std::ofstream(prog_ / "700.ovl", std::ios::binary) << Encode("menu", menu);

  const int status =
      Run("wait:500 Space\n"
          "Enter\nEnter\n"  // no surname, no name: Incognito
          "Right Right\nEnter\n"
          "Enter\nEnter\n"  // the submenu, the first lesson
          "Enter\n"         // answer 1: right
          "Enter\n"         // the end box
          "Enter\n"         // the grading screen
          "Esc\n"           // the tree reopened into the submenu: close it
          "Down\nEnter\n"   // the second lesson from the root menu
          "Esc\n"           // the give-up dialog
          "Enter\n"         // on "Да": give up
          "F1\n"
          "Esc\n"           // close the log
          "Esc\n"           // root menu: back to the classes
          "Esc\nEnter\n");  // leave
  ASSERT_EQ(status, 0) << Stderr();
  const auto shots = Shots();

  // The give-up dialog over the second lesson's question.
  int i =
      Find(shots, 0, [](const Shot& s) { return s.Bytes(8, 31, 19) == "      Отказ        "_866; });
  ASSERT_GE(i, 0);
  EXPECT_EQ(shots[i].Bytes(11, 31, 19), "Вы уверены ?   Да  "_866);
  EXPECT_EQ(shots[i].Attr(11, 45), 0x43);
  EXPECT_EQ(shots[i].Bytes(0, 68, 11), "Второй урок"_866);

  // The log: the first lesson graded 5 with one right answer, the second refused.
  i = Find(shots, i, [](const Shot& s) { return s.Bytes(0, 2, 7) == "Задание"_866; });
  ASSERT_GE(i, 0);
  const Shot& log = shots[i];
  EXPECT_EQ(log.Bytes(1, 45, 10), " \xB3  1/1  \xB3");
  EXPECT_EQ(log.Char(1, 79), '5');
  EXPECT_EQ(log.Bytes(2, 0, 13), "7│Второй урок"_866);
  const std::string refused = std::string("│ Отказ │ Отказ │ Отказ │ Отказ │ "_866);
  EXPECT_EQ(log.Bytes(2, 46, 34), refused);
  // No grading screen after giving up.
  EXPECT_EQ(
      Find(shots, 0,
           [](const Shot& s) { return s.Bytes(5, 23, 30).find("Второй") != std::string::npos; }),
      -1);
}
