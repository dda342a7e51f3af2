// The tutor's --lesson FILE[:OFFSET]: which specs open a lesson and which are refused.
#include <gtest/gtest.h>

#include <string>

#include "shell/lesson_state.h"

namespace {

struct SpecCase {
  const char* lesson;
  bool ok;
  const char* file;
  int32_t offset;
};

TEST(LessonOption, SpecsOfAFileAndAnOffset) {
  const SpecCase cases[] = {
      {"500.cod", true, "500.cod", 0},
      {"700.cod:0", true, "700.cod", 0},
      {"700.cod:1234", true, "700.cod", 1234},
      {"mine.cod:999999999", true, "mine.cod", 999999999},
      {"700.cod:1234567890", false, "", 0},  // beyond nine digits
      {"700.cod:", false, "", 0},
      {"700.cod:-1", false, "", 0},
      {"700.cod:12x", false, "", 0},
      {":5", false, "", 0},
      {"", false, "", 0},
      {"../700.cod:0", false, "", 0},  // a name in the data folder, not a path
  };
  for (const SpecCase& c : cases) {
    std::string file;
    int32_t offset = -1;
    EXPECT_EQ(ParseLessonOption(c.lesson, file, offset), c.ok) << c.lesson;
    if (c.ok) {
      EXPECT_EQ(file, c.file) << c.lesson;
      EXPECT_EQ(offset, c.offset) << c.lesson;
    }
  }
}

}  // namespace
