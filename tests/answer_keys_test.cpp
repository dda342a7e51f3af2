// The right-answer keys of small lessons: the keys of each kind of task, and
// every expected answer no key types named at its line.
#include "tools/answer_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp866.h"
#include "tools/course_source.h"

namespace {

lessonc::SourceFile Lesson(const std::vector<std::string>& utf8) {
  lessonc::SourceFile f;
  f.path = "x.les";
  int n = 0;
  for (const std::string& l : utf8) {
    std::string cp;
    EXPECT_TRUE(platform::Utf8ToCp866(l, cp)) << l;
    f.lines.push_back({++n, cp});
  }
  return f;
}

lessonc::KeyTable DefaultTable() {
  lessonc::KeyTable t{};
  std::string error;
  EXPECT_TRUE(lessonc::ReadKeyTable(std::string(TUTOR_BIN_DIR) + "/russ_key.tab", t, error))
      << error;
  return t;
}

// The keys without the comment lines.
std::string KeysOnly(const std::string& script) {
  std::string out;
  size_t at = 0;
  while (at < script.size()) {
    const size_t end = script.find('\n', at);
    const std::string line = script.substr(at, end - at);
    if (!line.empty() && line[0] != '#') out += line + " ";
    at = end + 1;
  }
  return out;
}

struct Case {
  const char* what;
  std::vector<std::string> lines;
  std::string keys;                    // the keys expected, blank-separated
  std::vector<std::string> untypable;  // the start of each message: "x.les:N:"
};

TEST(AnswerKeys, EachKindOfTaskGetsItsKeys) {
  const std::vector<Case> cases = {
      {"a page, and no grading screen without a graded task",
       {"@H", "Т", "@T", "Правило номер один.", "#", ""},
       "Enter ",
       {}},
      {"q: Down to the right answer, Enter, Enter under the verdict",
       {"@H", "Т", "@q", "Вопрос?", "$", "-один", "-два", "+три", "#", ""},
       "Down Down Enter Enter Enter ",
       {}},
      {"q without a right answer",
       {"@H", "Т", "@q", "Вопрос?", "$", "-один", "-два", "#", ""},
       "Enter Enter Enter ",
       {"x.les:3:"}},
      {"W: capitals through the capital plane, Enter; joins; Enter at the end",
       {"@H", "Т", "@W", "Вставьте.", "$", "з<И>ма", "#", ""},
       "key:30:88 Enter Enter Enter ",
       {}},
      {"W: join places",
       {"@H", "Т", "@W", "Вставьте.", "$", "не</>друг", "#", ""},
       "Enter Enter Enter ",
       {}},
      {"W: ё and a small letter are on no capital key",
       {"@H", "Т", "@W", "Вставьте.", "$", "ж<Ё>лудь", "#", ""},
       "Enter Enter Enter ",
       {"x.les:3:"}},
      {"D: a sign through the sign plane, no sign as Space, a small and a capital letter",
       {"@H", "Т", "@D", "Расставьте.", "$", "Раз<,>два<_>т<р>и<А>", "#", ""},
       "key:33:2C Space key:23:E0 Enter Shift+key:21:80 Enter Enter Enter ",
       {}},
      {"D: a hyphen join",
       {"@H", "Т", "@D", "Расставьте.", "$", "по<~>русски<.>", "#", ""},
       "\"-\" key:34:2E Enter Enter ",
       {}},
      {"O: Right to the right choice, Enter; Enter at the end",
       {"@H", "Т", "@O", "Выберите.", "$", "2 [бес][без]облачный", "#", ""},
       "Right Enter Enter Enter ",
       {}},
      {"O: a right number that is no choice",
       {"@H", "Т", "@O", "Выберите.", "$", "3 [бес][без]облачный", "#", ""},
       "Enter Enter Enter ",
       {"x.les:6:"}},
      {"O: a line without its number, and a line without a choice (not asked)",
       {"@H", "Т", "@q", "Вопрос?", "$", "+да", "#", "@q", "Вопрос?", "$", "+да", "#", "@O",
        "Выберите.", "$", "[бес][без]облачный", "1 облачный", "#", ""},
       "Enter Enter Enter Enter Enter Enter Enter ",
       {"x.les:16:"}},
      {"R and S: Right and Space on each named word",
       {"@H", "Т", "@R", "[Утро] и [вечер], [день].", "$", "@S", "Отметьте.", "$", "Утро", "день",
        "#", "#R", ""},
       "Space Right Right Space Enter Enter Enter ",
       {}},
      {"I: the grading screen of the part, then the answer that goes on",
       {"@H", "Т", "@q", "Вопрос?", "$", "+да", "#", "@I", "Закончить?", "$", "+Да", "-Нет", "#",
        "@H", "Т2", "@T", "Правило номер два.", "#", ""},
       "Enter Enter Enter Down Enter Enter Enter ",
       {}},
  };
  const lessonc::KeyTable table = DefaultTable();
  for (const Case& c : cases) {
    const lessonc::AnswerKeys keys = lessonc::RightAnswerKeys(Lesson(c.lines), table, {});
    EXPECT_EQ(KeysOnly(keys.script), c.keys) << c.what << "\n" << keys.script;
    ASSERT_EQ(keys.untypable.size(), c.untypable.size()) << c.what;
    for (size_t i = 0; i < c.untypable.size(); ++i)
      EXPECT_EQ(keys.untypable[i].rfind(c.untypable[i], 0), 0u)
          << c.what << ": " << keys.untypable[i];
  }
}

// A sign the key table lacks is named; so is a letter taken off its key.
TEST(AnswerKeys, AKeyTableWithoutTheSignOrLetterNamesTheLine) {
  lessonc::KeyTable table = DefaultTable();
  for (int s = 0; s < 256; ++s) {
    if (table[s] == ',') table[s] = '~';
    if (table[256 + s] == static_cast<uint8_t>(0x88)) table[256 + s] = '~';  // И
  }
  const lessonc::AnswerKeys keys =
      lessonc::RightAnswerKeys(Lesson({"@H", "Т", "@D", "Расставьте.", "$", "Раз<,>два<.>", "#",
                                       "@W", "Вставьте.", "$", "з<И>ма", "#", ""}),
                               table, {});
  ASSERT_EQ(keys.untypable.size(), 2u) << keys.script;
  EXPECT_EQ(keys.untypable[0].rfind("x.les:3: sign", 0), 0u) << keys.untypable[0];
  EXPECT_EQ(keys.untypable[1].rfind("x.les:8: letter", 0), 0u) << keys.untypable[1];
}

}  // namespace
