// The authors' check: small sources with one fault each are reported at the
// right line with the right message; sound sources of every kind of task, and
// the sample course itself, pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "tests/support/lesson_source.h"
#include "tools/authoring.h"
#include "tools/check.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}
std::string Lines(const std::string& prefix, int n) {
  std::string r;
  for (int i = 1; i <= n; ++i) r += prefix + std::to_string(i) + "\n";
  return r;
}

std::string All(const lessonc::CheckReport& r) {
  std::string s;
  for (const auto& p : r.problems) s += lessonc::FormatProblem(p, lessonc::Lang::En) + "\n";
  return s;
}

bool Has(const lessonc::CheckReport& r, int line, const std::string& part) {
  for (const auto& p : r.problems)
    if (p.line == line && p.en.find(part) != std::string::npos && !p.ru.empty()) return true;
  return false;
}

const std::string kHead = "@H\nУрок\n";  // lines 1 and 2 of every case below

struct Case {
  const char* what;
  std::string body;  // after kHead, so its first line is line 3
  int line;
  const char* part;
};

}  // namespace

TEST(LessonCheck, EveryFaultIsFoundAtItsLine) {
  const std::string w = "@W\nВставьте буквы.\n$\n";
  const std::string d = "@D\nРасставьте знаки.\n$\n";
  const std::string o = "@O\nВыберите.\n$\n";
  const std::string r = "@R\n[Лес] шумит. [Река] течёт.\n$\n";
  const std::string page = "@T\nСтраница текста для проверки\n#\n";
  const Case cases[] = {
      {"Q without $", "@Q\nВопрос\n+да\n#\n" + page, 3,
       "no \"$\" line before the directive on line 7"},
      {"Q without # before the next task", "@Q\nВопрос\n$\n+да\n" + page, 3,
       "no \"#\" line before the directive"},
      {"T without # at the end", "@T\nСтраница текста для проверки\n", 3,
       "no \"#\" line: the body runs to the end"},
      {"more than 25 answers", "@Q\nВопрос\n$\n+да\n" + Lines("-нет ", 25) + "#\n", 31,
       "more than 25 answers"},
      {"no right answer", "@Q\nВопрос\n$\n-да\n-нет\n#\n", 3, "no answer is marked right"},
      {"no answer at all", "@Q\nВопрос\n$\n#\n", 3, "no answer to choose from"},
      {"empty answer line", "@Q\nВопрос\n$\n+да\n\n#\n", 7, "empty line among the answers"},
      {"continuation before an answer", "@Q\nВопрос\n$\n продолжение\n+да\n#\n", 6,
       "continuation line"},
      {"question wider than the screen", "@Q\n" + Repeat("слово ", 13) + "\n$\n+да\n#\n", 3,
       "too wide"},
      {"answers higher than the screen", "@q\nВопрос\n$\n+да\n" + Lines("-нет ", 18) + "#\n", 3,
       "too high"},
      {"question over 255 characters", "@Q\n" + Lines(Repeat("а", 60), 5) + "$\n+да\n#\n", 3,
       "the tutor keeps 255"},
      {"W letter not a capital", w + "з<и>ма\nл<Е>с\n#\n", 6, "capital letters"},
      {"W letter Ё", w + "л<Ё>д\nл<Е>с\n#\n", 6, "Ё cannot be typed"},
      {"W answer of 4 letters", w + "з<ИМОВ>ать\nл<Е>с\n#\n", 6, "longer than 3 letters"},
      {"W unpaired <", w + "з<И мовать\nл<Е>с\n#\n", 6, "do not pair"},
      {"W stray >", w + "зИ>мовать\nл<Е>с\n#\n", 6, "do not pair"},
      {"W line over 80", w + Repeat("а", 81) + "<А>\nл<Е>с\n#\n", 6, "the exercise keeps 80"},
      {"W columns too wide", w + Repeat("а", 35) + "<А>\n" + Repeat("б", 35) + "<Б>\n#\n", 6,
       "too wide"},
      {"W empty last page", w + Lines("л<Е>с ", 23) + "#\n", 3, "empty page"},
      {"W without places", w + "лес\nгора\n#\n", 3, "no <…> place"},
      {"D sign answer with a letter", d + "Раз<,а>два\n#\n", 6, "may hold only"},
      {"D letter gap of 3 letters", d + "Раз<абв>два<,>три\n#\n", 6, "more than 2 letters"},
      {"D answer of 4 characters", d + "Раз<,,,,>два\n#\n", 6, "longer than 3 characters"},
      {"D more than 25 lines", d + Lines("*Раз<,>два ", 26) + "#\n", 31, "more than 25 text lines"},
      {"D too wide", d + Repeat("слово ", 12) + "<,>конец\n#\n", 3, "too wide"},
      {"D too high", d + Lines("*Раз<,>два ", 16) + "#\n", 3, "too high"},
      {"D line over 99 with answers", d + Repeat("а", 20) + Repeat("<,>", 40) + "\n#\n", 6,
       "keeps 99"},
      {"O right number outside", o + "3 [а][б]\n1 [в][г]\n#\n", 6, "not one of the choices 1 to 2"},
      {"O number missing", o + "[а][б]\n1 [в][г]\n#\n", 6, "number of its right choice"},
      {"O unpaired [", o + "1 [а][б\n1 [в][г]\n#\n", 6, "do not pair"},
      {"O nested [", o + "1 [а[б]]\n1 [в][г]\n#\n", 6, "do not pair"},
      {"O line without a choice", o + "1 аб\n1 [в][г]\n#\n", 6, "no [choice]"},
      {"O more than 40 choices", o + "1 " + Repeat("[а]", 41) + "\n1 [в][г]\n#\n", 6,
       "more than 40 choices"},
      {"O more than 5 statement lines", "@O\n" + Lines("Строка ", 6) + "$\n1 [а][б]\n1 [в][г]\n#\n",
       9, "more than 5 statement lines"},
      {"O columns too wide", o + "1 [" + Repeat("а", 35) + "]\n1 [" + Repeat("б", 35) + "]\n#\n", 6,
       "too wide"},
      {"R without #R", r + "@S\nОтметьте.\n$\nЛес\n#\n", 3, "no \"#R\" line"},
      {"R unpaired [", "@R\n[Лес шумит.\n$\n@S\nОтметьте.\n$\nЛес\n#\n#R\n", 4,
       "brackets do not pair"},
      {"R unpaired <", "@R\n<Лес шумит. [Река]\n$\n@S\nОтметьте.\n$\nРека\n#\n#R\n", 4,
       "brackets do not pair"},
      {"R two passages", "@R\n<Лес> [шумит].\n<Река> течёт.\n$\n@S\nОтметьте.\n$\nшумит\n#\n#R\n",
       5, "a second <marked passage>"},
      {"S answer matching no word", r + "@S\nОтметьте.\n$\nлес\n#\n#R\n", 9,
       "no [word] of the text reads \"лес\""},
      {"S without answers", r + "@S\nОтметьте.\n$\n#\n#R\n", 6, "no word to mark"},
      {"Q in R loses its # to #R",
       r + "@Q\nВопрос\n$\n+да\n#R\n@T\nСтраница текста для проверки\n#\n", 6,
       "the \"#R\" line 10 is read as part of it"},
      {"W inside R", r + "@W\nВставьте.\n$\nл<Е>с\n#\n#R\n", 6, "only @Q, @q, @I and @S"},
      {"R text higher than the screen",
       "@R\n" + Lines("[Слово] ", 22) + "$\n@S\nОтметьте.\n$\nСлово\n#\n#R\n", 3,
       "the tutor shows 21 and passes over the rest"},
      {"T narrower than its prompt", "@T\nКоротко\n#\n", 3, "narrower than its prompt"},
      {"T higher than the screen", "@T\n" + Lines("Строка страницы текста ", 21) + "#\n", 3,
       "the tutor shows 20 and passes over the rest"},
      {"T empty", "@T\n#\n", 3, "empty"},
      {"title longer than 64", "@H\n" + Repeat("Слово ", 11) + "\n" + page, 4, "beyond 64"},
      {"long title without a blank to wrap", "@H\n" + Repeat("а", 50) + "\n" + page, 4,
       "needs a blank"},
      {"title that is a directive", "@H\n@T\nСтраница текста для проверки\n#\n", 4,
       "not a directive"},
      {"@ alone", "@\n" + page, 3, "Bad data"},
      {"unknown directive", "@X\n" + page, 3, "no directive of the tutor"},
      {"stray line", page + "Забытая строка\n" + page, 6, "belongs to no task"},
      {"directive on the last line", page + "@Q", 6, "last line"},
      {"line over 255", "@T\n" + Repeat("а", 256) + "\n#\n", 4, "reads 255"},
  };
  for (const Case& c : cases) {
    lessonc::CheckReport report;
    lessonc::CheckLesson(FromUtf8("x.les", kHead + c.body), report);
    EXPECT_TRUE(Has(report, c.line, c.part)) << c.what << ":\n" << All(report);
  }
  lessonc::CheckReport noTitle;
  lessonc::CheckLesson(FromUtf8("x.les", "Комментарий\n" + page), noTitle);
  EXPECT_TRUE(Has(noTitle, 0, "no @H title")) << All(noTitle);
}

TEST(LessonCheck, SoundTasksOfEveryKindPass) {
  const std::string lesson =
      "Комментарий: строки до первой директивы не показываются.\n"
      "@H\nВсе виды заданий\n"
      "@T\nСтраница текста для проверки\n\n   с пустой строкой\n#\n"
      "@Q\nВопрос\n$\n+верно\n продолжение\n-неверно\n#\n"
      "@q\nВопрос\n$\n-неверно\n+верно\n#\n"
      "@W\nВставьте буквы.\n$\nз<И>ма\nнеп<>года\nне</>брежный\nпо<~>русски\nне<|>друг\n#\n"
      "@D\nРасставьте знаки.\n$\n*Раз<,>два<_>и три<.>\n=\"Иди<!\"><->сказал "
      "он<.>\nс<о>бака<,>кошка\n#\n"
      "@d\nРасставьте знаки.\n$\nРаз<,>два<.>\n#\n"
      "@O\nВыберите.\n$\n2 [бес][без]облачный\n1 [рас][раз]цвести\n-1 []\n#\n"
      "@R\n<Лес шумит.> [Река] течёт, [птицы] [поют].\n$\n"
      "@S\nОтметьте глаголы.\n$\nпоют\n#\n"
      "@Q\nЧто выделено?\n$\n+предложение\n-слово\n#\n"
      "@I\nЗакончить?\n$\n+да\n-нет\n#\n"
      "#R\n"
      "@I\nЗакончить урок?\n$\n+да\n-нет\n#\n"
      "@H\nПродолжение\n"
      "@Q\nЕщё вопрос\n$\n+да\n#\n";
  lessonc::CheckReport report;
  lessonc::CheckLesson(FromUtf8("all.les", lesson), report);
  // The O line numbered -1 is the only error planted here (the content warnings
  // have tests of their own).
  ASSERT_EQ(report.Errors(), 1u) << All(report);
  EXPECT_TRUE(Has(report, 48, "not one of the choices")) << All(report);
}

TEST(MenuCheck, EveryFaultIsFoundAtItsLine) {
  struct MenuCase {
    const char* what;
    std::string menu;
    int line;
    const char* part;
  };
  const std::string ok0 = "[M0]\nКурс.\n$.\nУрок.{les}\n#\n";
  const MenuCase cases[] = {
      {"menu number 30", "[M30]\nКурс.\n$.\nУрок.{les}\n#\n" + ok0, 1, "is not 0 to 29"},
      {"menu defined twice", ok0 + ok0, 6, "defined a second time"},
      {"no separator", "[M0]\nКурс.\nУрок.{les}\n#\n", 1, "has no \"$.\" line"},
      {"two separators", "[M0]\nКурс.\n$.\nУрок.{les}\n$.\n#\n", 5, "a second \"$.\""},
      {"separator without dot", "[M0]\nКурс.\n$\nУрок.{les}\n#\n", 3, "write the separator"},
      {"no title", "[M0]\n$.\nУрок.{les}\n#\n", 1, "needs a title line"},
      {"more than 24 lines", "[M0]\nКурс.\n$.\n" + Repeat("Урок.{les}\n", 23) + "#\n", 26,
       "more than 24 lines"},
      {"undefined submenu", "[M0]\nКурс.\n$.\nДальше.[M5]\n#\n", 4, "menu 5 is not defined"},
      {"submenu out of range", "[M0]\nКурс.\n$.\nДальше.[M31]\n#\n", 4, "is not [M0] to [M29]"},
      // A lone "[" once ended the check with an exception.
      {"submenu reference cut short", "[M0]\nКурс.[\n$.\nУрок.{les}\n#\n", 2,
       "is not [M0] to [M29]"},
      {"reference closed at once", "[M0]\nКурс.\n$.\nДальше.[]\n#\n", 4, "is not [M0] to [M29]"},
      {"unknown lesson", "[M0]\nКурс.\n$.\nУрок.{nosuch}\n#\n", 4, "no lesson named \"nosuch\""},
      {"dot inside the text", "[M0]\nКурс.\n$.\nН и НН. Урок.{les}\n#\n", 4, "cannot hold \".\""},
      {"line without a dot", "[M0]\nКурс\n$.\nУрок.{les}\n#\n", 2, "needs \".\""},
      {"line leading nowhere", "[M0]\nКурс.\n$.\nУрок.\n#\n", 4, "leads nowhere"},
      {"no menu 0", "[M1]\nКурс.\n$.\nУрок.{les}\n#\n", 0, "no menu [M0]"},
      {"cycle", "[M0]\nКурс.\n$.\nДальше.[M1]\n#\n[M1]\nДальше.\n$.\nНазад.[M0]\n#\n", 6,
       "leads back to menu 0"},
      {"box wider than the screen", "[M0]\nКурс.\n$.\n" + Repeat("а", 75) + ".{les}\n#\n", 1,
       "does not fit"},
      {"submenus running off the screen",
       "[M0]\nК.\n$.\nД.[M1]\n#\n[M1]\nК.\n$.\n" + Repeat("Урок.{les}\n", 14) +
           "Д.[M2]\n#\n[M2]\nК.\n$.\n" + Repeat("Урок.{les}\n", 13) + "#\n",
       25, "the box of menu 2 does not fit"},
      {"no end line", "[M0]\nКурс.\n$.\nУрок.{les}\n", 1, "no \"#\" line ends menu 0"},
      {"nothing to choose", "[M0]\nКурс.\n$.\n#\n", 1, "nothing to choose"},
      {"offset that starts no lesson", "[M0]\nКурс.\n$.\nУрок.500\n#\n", 4,
       "no lesson starts at byte 500"},
  };
  for (const MenuCase& c : cases) {
    lessonc::CheckReport report;
    lessonc::CheckMenu(FromUtf8("menu.txt", c.menu), {"les"}, {0}, report);
    EXPECT_TRUE(Has(report, c.line, c.part)) << c.what << ":\n" << All(report);
  }
  lessonc::CheckReport far;
  lessonc::CheckMenu(FromUtf8("menu.txt", "[M0]\nКурс.\n$.\nУрок.{les}\nДругой.{far}\n#\n"),
                     {"les", "far"}, {0, 100000}, far);
  EXPECT_TRUE(Has(far, 5, "at most 99999")) << All(far);
  EXPECT_FALSE(Has(far, 4, "")) << All(far);

  lessonc::CheckReport clean;
  lessonc::CheckMenu(FromUtf8("menu.txt",
                              "Комментарий.\n[M0]\nКурс.\n$.\nРаздел.[M1]\nУрок.{les}\n#\n"
                              "[М1]\nРаздел.\n$.\nУрок.{les}\nСмещение.0\n#\n"),
                     {"les"}, {0}, clean);
  EXPECT_TRUE(clean.Clean()) << All(clean);
}

TEST(LessonCheck, FilesThatCannotBeReadOrEncoded) {
  const std::filesystem::path dir = std::filesystem::path(TUTOR_TEST_BUILD_DIR) / "lesson-check";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "euro.les", std::ios::binary)
      << "@H\nЦена\n@T\nцена 5 € за страницу текста\n#\n";
  std::ofstream(dir / "latin1.les", std::ios::binary)
      << "@H\nT\n@T\ncaf\xE9 au lait and more text\n#\n";
  // Two bad characters on one line and a task without its "$" line further on.
  std::ofstream(dir / "two.les", std::ios::binary)
      << "@H\nЦены\n@T\nцена € и ещё € за текст\n#\n@Q\nВопрос\n+да\n#\n";
  lessonc::CheckReport report;
  lessonc::CheckClass("",
                      {(dir / "euro.les").string(), (dir / "latin1.les").string(),
                       (dir / "none.les").string(), (dir / "two.les").string()},
                      report);
  bool euro = false, latin = false, missing = false, first = false, second = false, later = false;
  for (const auto& p : report.problems) {
    const bool inTwo = p.file.find("two.les") != std::string::npos;
    euro |= p.file.find("euro.les") != std::string::npos && p.line == 4 && p.column == 8 &&
            p.en.find("\"€\" (U+20AC) has no code in CP866") != std::string::npos;
    latin |= p.file.find("latin1.les") != std::string::npos && p.line == 4 && p.column == 4 &&
             p.en.find("the byte \\xE9 is not UTF-8") != std::string::npos;
    missing |= p.file.find("none.les") != std::string::npos && p.line == 0;
    first |= inTwo && p.line == 4 && p.column == 6;
    second |= inTwo && p.line == 4 && p.column == 14;
    later |= inTwo && p.line == 6 && p.en.find("no \"$\" line") != std::string::npos;
  }
  EXPECT_TRUE(euro) << All(report);
  EXPECT_TRUE(latin) << All(report);
  EXPECT_TRUE(missing) << All(report);
  EXPECT_TRUE(first && second) << "every bad character of a line is reported:\n" << All(report);
  EXPECT_TRUE(later) << "the check goes on after an encoding error:\n" << All(report);
  for (const auto& p : report.problems)
    if (p.file.find("euro.les") != std::string::npos && p.line == 4) {
      EXPECT_EQ(lessonc::FormatProblem(p, lessonc::Lang::En).rfind(p.file + ":4:8: error: ", 0), 0u)
          << All(report);
    }
}

TEST(LessonCheck, ControlBytesInTheBodyAreCharactersLikeAnyOther) {
  // 01h once stood for a place inside the check: a line holding it read past
  // the line's answers (AddressSanitizer saw it).
  for (const char* body : {"@W\nВставьте.\n$\nз<И>\x01\x01\x01ма\nл<Е>с\n#\n",
                           "@D\nЗнаки.\n$\n\x01Раз<,>два<_>три\x01\n#\n"}) {
    lessonc::CheckReport report;
    lessonc::CheckLesson(FromUtf8("x.les", kHead + body), report);
    EXPECT_EQ(report.Errors(), 0u) << All(report);
  }
}

TEST(LessonCheck, ControlCharactersOfTheSourcesAreShownEscaped) {
  // A menu line that would set the terminal's title, and a bell in a lesson name.
  lessonc::CheckReport report;
  lessonc::CheckMenu(FromUtf8("menu\a.txt", "[M0]\nКурс.\n$.\nУрок.{x\x1B]0;owned\x07}\n#\n"),
                     {"les"}, {0}, report);
  ASSERT_FALSE(report.problems.empty());
  for (const auto& p : report.problems)
    for (lessonc::Lang lang : {lessonc::Lang::En, lessonc::Lang::Ru}) {
      const std::string shown = lessonc::FormatProblem(p, lang);
      for (char c : shown) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << shown;
    }
  EXPECT_EQ(lessonc::FormatProblem(report.problems[0], lessonc::Lang::En),
            "menu\\x07.txt:4: error: no lesson named \"x\\x1B]0;owned\\x07\"");
  EXPECT_EQ(lessonc::EscapeControls("a\x7F\xC2\x9B[2J\xD0\x96"), "a\\x7F\\u009B[2J\xD0\x96");
}

TEST(LessonCheck, SummaryLineInBothLanguagesWithPluralForms) {
  struct Row {
    size_t lessons, errors, warnings;
    bool strict;
    const char* en;
    const char* ru;
  };
  const Row rows[] = {
      {1, 0, 0, false, "clean (1 lesson checked)", "Замечаний нет (проверено: 1 урок)"},
      {2, 0, 0, false, "clean (2 lessons checked)", "Замечаний нет (проверено: 2 урока)"},
      {5, 0, 0, false, "clean (5 lessons checked)", "Замечаний нет (проверено: 5 уроков)"},
      {11, 1, 0, false, "1 error (11 lessons checked)", "1 ошибка (проверено: 11 уроков)"},
      {21, 3, 1, false, "3 errors, 1 warning (21 lessons checked)",
       "3 ошибки, 1 предупреждение (проверено: 21 урок)"},
      {22, 0, 12, false, "12 warnings (22 lessons checked)",
       "12 предупреждений (проверено: 22 урока)"},
      {40, 0, 2, true, "2 errors (40 lessons checked)", "2 ошибки (проверено: 40 уроков)"},
      {0, 25, 0, false, "25 errors (0 lessons checked)", "25 ошибок (проверено: 0 уроков)"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(lessonc::SummaryLine(r.lessons, r.errors, r.warnings, lessonc::Lang::En, r.strict),
              r.en);
    EXPECT_EQ(lessonc::SummaryLine(r.lessons, r.errors, r.warnings, lessonc::Lang::Ru, r.strict),
              r.ru);
  }
}

TEST(LessonCheck, TheSampleCoursePasses) {
  for (char cls = '5'; cls <= '9'; ++cls) {
    const std::string dir = std::string(TUTOR_SOURCE_DIR) + "/course/" + cls;
    std::string menu, error;
    std::vector<std::string> lessons;
    ASSERT_TRUE(lessonc::SortSourcePaths({dir}, menu, lessons, error)) << error;
    EXPECT_FALSE(menu.empty());
    EXPECT_GE(lessons.size(), 8u);
    lessonc::CheckReport report;
    lessonc::CheckClass(menu, lessons, report);
    EXPECT_TRUE(report.Clean()) << All(report);
  }
}

TEST(LessonCheck, MessagesInBothLanguages) {
  lessonc::CheckReport report;
  lessonc::CheckLesson(FromUtf8("x.les", kHead + "@X\n@T\nСтраница текста для проверки\n#\n"),
                       report);
  ASSERT_FALSE(report.problems.empty());
  EXPECT_EQ(lessonc::FormatProblem(report.problems[0], lessonc::Lang::En),
            "x.les:3: error: @X is no directive of the tutor; it is skipped");
  EXPECT_EQ(lessonc::FormatProblem(report.problems[0], lessonc::Lang::Ru),
            "x.les:3: ошибка: @X — такой директивы нет, она пропускается");
}
