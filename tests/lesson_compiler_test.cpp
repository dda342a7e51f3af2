// The lesson compiler's build step: sources to data files, lesson references
// to offsets, and the refusals with their file:line messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "tools/course_build.h"
#include "tools/course_source.h"
#include "tools/sections.h"

using namespace platform::literals;

namespace {

class LessonCompiler : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = std::string(TUTOR_TEST_BUILD_DIR) + "/compiler-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  std::string Write(const std::string& name, const std::string& utf8) {
    std::ofstream(dir + name, std::ios::binary) << utf8;
    return dir + name;
  }
  std::string Decode(const std::vector<uint8_t>& file, size_t offset) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(lessonc::DecodeSectionAt(file, offset, out, error)) << error;
    return std::string(out.begin(), out.end());
  }
};

bool HasMessage(const lessonc::Diagnostics& d, const std::string& where, const std::string& part) {
  for (const std::string& e : d.errors)
    if (e.rfind(where, 0) == 0 && e.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST_F(LessonCompiler, ReferencesBecomeOffsetsOfTheirSections) {
  const std::string a = Write("alpha.les", "@H\nПервый урок\n@T\nстрока\n#\n");
  const std::string b = Write("beta.les", "\xEF\xBB\xBF@H\r\nВторой урок\r\n");  // BOM, CR LF
  const std::string menu = Write(
      "menu.txt", "[M0]\nКурс.\n$.\nПервый.{alpha}\nВторой.{beta}\nЧисло.500\nПодменю.[M1]\n#\n");
  lessonc::BuiltClass built;
  lessonc::Diagnostics diag;
  ASSERT_TRUE(lessonc::BuildClass(menu, {a, b}, built, diag))
      << ::testing::PrintToString(diag.errors);
  ASSERT_EQ(built.lessons.size(), 2u);
  EXPECT_EQ(built.lessons[0].offset, 0u);
  EXPECT_GT(built.lessons[1].offset, 4u);
  EXPECT_EQ(Decode(built.lessonFile, built.lessons[0].offset),
            std::string("@H\r\nПервый урок\r\n@T\r\nстрока\r\n#\r\n"_866));
  EXPECT_EQ(Decode(built.lessonFile, built.lessons[1].offset),
            std::string("@H\r\nВторой урок\r\n"_866));
  const std::string expectedMenu = std::string("[M0]\r\nКурс.\r\n$.\r\nПервый.0\r\nВторой."_866) +
                                   std::to_string(built.lessons[1].offset) +
                                   std::string("\r\nЧисло.500\r\nПодменю.[M1]\r\n#\r\n"_866);
  EXPECT_EQ(Decode(built.menuFile, 0), expectedMenu);
  EXPECT_EQ(built.menuScript, expectedMenu);
}

TEST_F(LessonCompiler, RefusesWhatTheTutorCannotRead) {
  struct Case {
    const char* what;
    std::string menu;
    std::string lesson;
    std::string where;  // file name and line of the expected message
    std::string part;
  };
  const Case cases[] = {
      {"unknown lesson", "[M0]\nКурс.\n$.\nУрок.{nosuch}\n#\n", "@H\nx\n",
       "menu.txt:4:", "no lesson named"},
      {"a character CP866 lacks", "[M0]\nКурс.\n$.\nУрок.{les}\n#\n", "@H\nцена 5 €\n",
       "les.les:2:", "CP866"},
      {"a menu line without a dot", "[M0]\nКурс\n$.\nУрок.{les}\n#\n", "@H\nx\n",
       "menu.txt:2:", "without"},
      {"a value that is no number", "[M0]\nКурс. 5 класс\n$.\nУрок.{les}\n#\n", "@H\nx\n",
       "menu.txt:2:", "not a number"},
      {"something after the reference", "[M0]\nКурс.\n$.\nУрок.{les} x\n#\n", "@H\nx\n",
       "menu.txt:4:", "nothing may follow"},
      {"menu number out of range", "[M30]\nКурс.\n$.\nУрок.{les}\n#\n", "@H\nx\n",
       "menu.txt:1:", "0 to 29"},
      // A lone "[" once made the build read past the value and end with an exception.
      {"a submenu reference cut short", "[M0]\nКурс.[\n$.\nУрок.{les}\n#\n", "@H\nx\n",
       "menu.txt:2:", "is not [M0] to [M29]"},
  };
  for (const Case& c : cases) {
    const std::string menu = Write("menu.txt", c.menu);
    const std::string les = Write("les.les", c.lesson);
    lessonc::BuiltClass built;
    lessonc::Diagnostics diag;
    EXPECT_FALSE(lessonc::BuildClass(menu, {les}, built, diag)) << c.what;
    EXPECT_TRUE(HasMessage(diag, dir + c.where, c.part))
        << c.what << ": " << ::testing::PrintToString(diag.errors);
  }
}

TEST_F(LessonCompiler, RefusesOffsetsBeyondFiveDigitsAndOverlongLessons) {
  // Incompressible lessons of random letters push the last one past byte 99999.
  std::mt19937 rng(1);
  std::vector<std::string> lessons;
  for (int i = 0; i < 8; ++i) {
    std::string text;
    for (int k = 0; k < 28000; ++k) {
      if (k % 60 == 59) {
        text += '\n';
        continue;
      }
      std::string letter;
      platform::AppendUtf8(letter, U'а' + static_cast<char32_t>(rng() % 32));
      text += letter;
    }
    lessons.push_back(Write("l" + std::to_string(i) + ".les", text));
  }
  std::string long1;
  for (int k = 0; k < 33000 / 10; ++k) long1 += "ааааааааа\n";
  lessons.push_back(Write("toolong.les", long1));
  const std::string menu = Write("menu.txt", "[M0]\nКурс.\n$.\nПервый.{l0}\nПоследний.{l7}\n#\n");
  lessonc::BuiltClass built;
  lessonc::Diagnostics diag;
  EXPECT_FALSE(lessonc::BuildClass(menu, lessons, built, diag));
  EXPECT_TRUE(HasMessage(diag, dir + "menu.txt:5:", "at most 99999"))
      << ::testing::PrintToString(diag.errors);
  EXPECT_FALSE(HasMessage(diag, dir + "menu.txt:4:", "")) << "the first lesson fits";
  EXPECT_TRUE(HasMessage(diag, dir + "toolong.les", "at most 32767"));
}

TEST(MenuNumbers, StandardConversion) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"500", true, 500}, {"  42", true, 42}, {"-7", true, -7}, {"$1F", true, 31},
               {"", false, 0},     {"12 ", false, 0},  {"x1", false, 0}, {"$", false, 0}};
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(lessonc::ParseMenuNumber(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}
