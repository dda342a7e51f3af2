// The content warnings of `lessonc check`: each kind fires on the smallest lesson
// that has the fault, at the right line, and stays quiet on the mended lesson
// beside it; items given twice are found across lessons and classes.
#include "tools/content_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp866.h"
#include "tests/support/lesson_source.h"
#include "tools/check.h"

using namespace platform::literals;

namespace {

std::string Warnings(const lessonc::CheckReport& r) {
  std::string s;
  for (const auto& p : r.problems) s += lessonc::FormatProblem(p, lessonc::Lang::En) + "\n";
  return s;
}

const std::string kHead = "@H\nУрок\n";  // lines 1 and 2; a body's first line is line 3
const std::string kPage = "@T\nПравило: гласные проверяются ударением.\n#\n";  // lines 3-5

struct Case {
  const char* what;
  std::string faulty;  // after kHead
  int line;            // where the warning stands
  const char* part;
  std::string mended;  // the same lesson without the fault: no warning at all
};

}  // namespace

TEST(ContentWarnings, EachFaultWarnsAtItsLineAndTheMendedLessonIsQuiet) {
  const Case cases[] = {
      {"commas named, a full stop wanted",
       "@D\nРасставьте запятые. Где знак не нужен, нажмите пробел.\n$\n*Пришла весна<,>и стало "
       "тепло<.>\n*Мы шли<_>и пели<.>\n#\n",
       3, "speaks of commas, but the place on line 6 wants \".\"",
       "@D\nРасставьте запятые и точки. Где знак не нужен, нажмите пробел.\n$\n*Пришла весна<,>и "
       "стало тепло<.>\n"
       "*Мы шли<_>и пели<.>\n#\n"},
      {"the blank named, a question mark wanted",
       "@D\nПоставьте тире. Где тире не нужно, нажмите "
       "пробел.\n$\n*Москва<->столица<?>\n*Он<_>врач\n#\n",
       3,
       "speaks of pressing the blank where no sign is needed, but the place on line 6 wants \"?\"",
       "@D\nПоставьте тире и знак в конце. Где тире не нужно, нажмите "
       "пробел.\n$\n*Москва<->столица<?>\n*Он<_>врач\n#\n"},
      {"no \"no sign\" place",
       "@D\nРасставьте знаки препинания.\n$\n*Пришла весна<,>и стало тепло<.>\n#\n", 3,
       "has no \"no sign\" place",
       "@D\nРасставьте знаки препинания.\n$\n*Пришла весна<,>и стало тепло<.>\n*Мы шли<_>и "
       "пели<.>\n#\n"},
      {"the right answer alone two lines high",
       "@Q\nВопрос\n$\n-нет\n+да, потому что\n так сказано\n-может быть\n#\n", 3,
       "no wrong answer is as high as the right one (2 lines)",
       "@Q\nВопрос\n$\n-нет, потому что\n не сказано\n+да, потому что\n так сказано\n-может "
       "быть\n#\n"},
      {"q: the right answer alone one line high",
       "@q\nВопрос\n$\n-нет, потому что\n не сказано\n+да\n#\n", 3,
       "as high as the right one (1 line)", "@q\nВопрос\n$\n-нет\n+да\n#\n"},
      {"a W item from the rule page",
       kPage + "@W\nВставьте буквы.\n$\nуд<А>рением\nз<И>мовать\n#\n", 9,
       "\"ударением\" stands word for word on the lesson's rule page",
       kPage + "@W\nВставьте буквы.\n$\nуд<А>рный\nз<И>мовать\n#\n"},
      {"a D sentence from the rule page, whatever the case and signs",
       "@T\nПример: Дети бегали, прыгали, смеялись.\n#\n@D\nРасставьте знаки препинания.\n$\n"
       "*дети бегали<,>прыгали<,>смеялись<.>\n*Мы шли<_>и пели<.>\n#\n",
       9, "\"дети бегали прыгали смеялись\" stands word for word",
       "@T\nПример: Дети бегали, прыгали, смеялись.\n#\n@D\nРасставьте знаки препинания.\n$\n"
       "*Птицы пели<,>летали<,>кружились<.>\n*Мы шли<_>и пели<.>\n#\n"},
      {"an O line from the rule page, with its right choice",
       kPage + "@O\nВыберите.\n$\n2 [пр][пров]еряются\n#\n", 9,
       "\"проверяются\" stands word for word", kPage + "@O\nВыберите.\n$\n2 [пр][пров]еряет\n#\n"},
      {"an item twice in one lesson",
       "@W\nВставьте буквы.\n$\nз<И>мовать\nл<Е>сник\n#\n@W\nВставьте "
       "буквы.\n$\nз<И>мовать\nтр<А>ва\n#\n",
       12, "\"зимовать\" is given already at x.les:6",
       "@W\nВставьте буквы.\n$\nз<И>мовать\nл<Е>сник\n#\n@W\nВставьте "
       "буквы.\n$\nз<И>мний\nтр<А>ва\n#\n"},
      {"a question with the same right answer twice",
       "@Q\nЧто это?\n$\n+лес\n-луг\n#\n@q\nЧто это?\n$\n+лес\n-поле\n#\n", 9,
       "\"что это лес\" is given already at x.les:3",
       "@Q\nЧто это?\n$\n+лес\n-луг\n#\n@q\nЧто это?\n$\n+поле\n-лес\n#\n"},
  };
  for (const Case& c : cases) {
    lessonc::CheckReport report;
    std::vector<lessonc::LessonContent> contents(1);
    lessonc::CheckLesson(FromUtf8("x.les", kHead + c.faulty), report, &contents[0]);
    lessonc::WarnAboutRepeats(contents, report);
    bool found = false;
    for (const auto& p : report.problems)
      found |= p.severity == lessonc::Severity::Warning && p.line == c.line &&
               p.en.find(c.part) != std::string::npos && !p.ru.empty();
    EXPECT_TRUE(found) << c.what << ":\n" << Warnings(report);
    EXPECT_EQ(report.Errors(), 0u) << c.what << ":\n" << Warnings(report);
    EXPECT_TRUE(report.Clean()) << c.what;
    EXPECT_FALSE(report.Clean(true)) << c.what << ": --strict counts the warning";

    lessonc::CheckReport mended;
    std::vector<lessonc::LessonContent> mendedContents(1);
    lessonc::CheckLesson(FromUtf8("x.les", kHead + c.mended), mended, &mendedContents[0]);
    lessonc::WarnAboutRepeats(mendedContents, mended);
    EXPECT_TRUE(mended.problems.empty()) << c.what << " (mended):\n" << Warnings(mended);
  }
}

TEST(ContentWarnings, ItemsRepeatedAcrossClassesAndTheBranchQuestionIsNoItem) {
  // Two classes with the same sentence and the same "finish the lesson?" branch.
  const std::string five =
      kHead +
      "@D\nРасставьте знаки.\n$\n*Пришла весна<,>и стало тепло<.>\n*Мы шли<_>и пели<.>\n#\n"
      "@I\nЗакончить урок?\n$\n+да\n-нет\n#\n@T\nСтраница текста для проверки\n#\n";
  const std::string six =
      kHead +
      "@D\nРасставьте знаки.\n$\n*Луна взошла<_>и засияла<.>\n*Пришла весна<,>и стало тепло<.>\n#\n"
      "@I\nЗакончить урок?\n$\n+да\n-нет\n#\n@T\nСтраница текста для проверки\n#\n";
  std::vector<lessonc::LessonContent> contents(2);
  lessonc::CheckReport report;
  lessonc::CheckLesson(FromUtf8("5/a.les", five), report, &contents[0]);
  lessonc::CheckLesson(FromUtf8("6/b.les", six), report, &contents[1]);
  ASSERT_TRUE(report.problems.empty()) << Warnings(report);
  lessonc::WarnAboutRepeats(contents, report);
  ASSERT_EQ(report.problems.size(), 1u) << Warnings(report);
  EXPECT_EQ(lessonc::FormatProblem(report.problems[0], lessonc::Lang::En),
            "6/b.les:7: warning: \"пришла весна и стало тепло\" is given already at 5/a.les:6; "
            "every item once in the "
            "course");
  EXPECT_EQ(lessonc::FormatProblem(report.problems[0], lessonc::Lang::En, true)
                .find("6/b.les:7: error: "),
            0u);
  EXPECT_EQ(lessonc::FormatProblem(report.problems[0], lessonc::Lang::Ru)
                .find("6/b.les:7: предупреждение: «пришла"),
            0u);
}

TEST(ContentWarnings, ItemsAreTheSolvedTexts) {
  lessonc::LessonContent::Task w{
      'W', 3, {}, {{5, std::string("не<|>друг по<~>русски без<>облачный</>"_866)}}};
  ASSERT_EQ(lessonc::ItemsOf(w).size(), 1u);
  EXPECT_EQ(
      lessonc::ItemsOf(w)[0].words,
      (std::vector<std::string>{std::string("не"_866), std::string("друг"_866),
                                std::string("по-русски"_866), std::string("безоблачный"_866)}));
}
