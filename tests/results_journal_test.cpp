// The results journal's record line, its times and texts, the run's file name,
// and the reader of tutor-report that takes the lines back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "journal/earlier.h"
#include "journal/journal_file.h"
#include "journal/record.h"
#include "platform/cp866.h"
#include "report/records.h"

using namespace platform::literals;

namespace {

// Local times in these tests are Moscow's (UTC+3 all year).
class InMoscow : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? tz : "";
    had_ = tz != nullptr;
    setenv("TZ", "Europe/Moscow", 1);
    tzset();
  }
  void TearDown() override {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool had_ = false;
};

LessonOutcome Sample() {
  LessonOutcome o;
  o.surname = std::string("Иванов"_866);
  o.name = std::string("Петя"_866);
  o.classNumber = 6;
  o.title = std::string("Глава \"Текст\"\\ и p"_866);  // a quote, a backslash, a Latin p
  o.menuPath = {std::string("Русский язык, 6 класс"_866), std::string("Орфография"_866)};
  o.startedMs = 10'000;
  o.finishedMs = 70'500;
  o.questionsGiven = 5;
  o.questionsRight = 4;
  o.lettersGiven = 12;
  o.lettersRight = 9;
  o.mark = 4;
  return o;
}

journal::RunFacts SampleRun() {
  journal::RunFacts run;
  run.host = "pc-07";
  run.program = "tutor 0.1.0";
  run.wallMsAtStart = 1'796'882'400'000;  // 2026-12-10T09:00:00+03:00
  run.programMsAtStart = 0;
  return run;
}

}  // namespace

TEST_F(InMoscow, RecordLineHasTheKeysInOrderWithUtf8Texts) {
  EXPECT_EQ(journal::RecordLine(Sample(), SampleRun()),
            "{\"surname\":\"Иванов\",\"name\":\"Петя\",\"pupil\":\"Иванов Петя\",\"class\":6,"
            "\"lesson\":\"Глава \\\"Текст\\\"\\\\ и p\","
            "\"menu\":[\"Русский язык, 6 класс\",\"Орфография\"],"
            "\"started\":\"2026-12-10T09:00:10+03:00\",\"finished\":\"2026-12-10T09:01:10+03:00\","
            "\"questions\":[5,4],\"letters\":[12,9],\"signs\":[0,0],\"joins\":[0,0],\"mark\":4,"
            "\"gave_up\":false,\"host\":\"pc-07\",\"version\":1,\"program\":\"tutor 0.1.0\"}");
}

TEST_F(InMoscow, NoMarkIsNullAndNoSurnameLeavesTheNameAlone) {
  LessonOutcome o = Sample();
  o.surname.clear();
  o.name = "Incognito";
  o.mark = 0;
  o.gaveUp = true;
  const std::string line = journal::RecordLine(o, SampleRun());
  EXPECT_NE(line.find("\"surname\":\"\",\"name\":\"Incognito\",\"pupil\":\"Incognito\","),
            std::string::npos);
  EXPECT_NE(line.find("\"mark\":null,\"gave_up\":true,"), std::string::npos);
}

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", "\"\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
      {"ёлка", "\"ёлка\""},
  };
  for (const Case& c : cases) EXPECT_EQ(journal::JsonString(c.in), c.out) << c.in;
}

TEST_F(InMoscow, IsoLocalTimeCarriesTheOffset) {
  EXPECT_EQ(journal::IsoLocalTime(0), "1970-01-01T03:00:00+03:00");
  setenv("TZ", "America/St_Johns", 1);  // a half-hour zone west of UTC
  tzset();
  EXPECT_EQ(journal::IsoLocalTime(1'796'882'400), "2026-12-10T02:30:00-03:30");
}

TEST_F(InMoscow, FileNameHasTimeHostProcessAndRandomPart) {
  EXPECT_EQ(journal::JournalFileName(1'796'882'405, "pc-07.school", 4242, 0x1f3a9c07u),
            "20261210-090005_pc-07.school_4242_1f3a9c07.jsonl");
  // Whatever a host name holds, the file name keeps only safe characters.
  EXPECT_EQ(journal::JournalFileName(1'796'882'405, "../a b/\xD0\x9F", 1, 0),
            "20261210-090005_..ab_1_00000000.jsonl");
  EXPECT_EQ(journal::JournalFileName(1'796'882'405, "", 1, 0),
            "20261210-090005_host_1_00000000.jsonl");
}

// What the journal writes, the report reads back field for field.
TEST_F(InMoscow, TheReportReadsWhatTheJournalWrites) {
  report::Record r;
  std::string why;
  ASSERT_TRUE(report::ParseRecord(journal::RecordLine(Sample(), SampleRun()), r, why)) << why;
  EXPECT_EQ(r.pupil, "Иванов Петя");
  EXPECT_EQ(r.classNumber, 6);
  EXPECT_EQ(r.lesson, "Глава \"Текст\"\\ и p");
  ASSERT_EQ(r.menu.size(), 2u);
  EXPECT_EQ(r.menu[1], "Орфография");
  EXPECT_EQ(r.startedUtc, 1'796'882'410);
  EXPECT_EQ(r.finishedUtc, 1'796'882'470);
  EXPECT_EQ(r.counters[0][0], 5);
  EXPECT_EQ(r.counters[1][1], 9);
  EXPECT_EQ(r.mark, 4);
  EXPECT_FALSE(r.gaveUp);
  EXPECT_EQ(r.host, "pc-07");
}

TEST(ParseRecord, SkipsWhatItDoesNotUnderstandAndSaysWhy) {
  const std::string good =
      "{\"surname\":\"\",\"name\":\"A\",\"pupil\":\"A\",\"class\":5,\"lesson\":\"L\",\"menu\":[],"
      "\"started\":\"2026-12-10T09:00:10+03:00\",\"finished\":\"2026-12-10T09:01:10+03:00\","
      "\"questions\":[0,0],\"letters\":[0,0],\"signs\":[0,0],\"joins\":[0,0],\"mark\":null,"
      "\"gave_up\":false,\"host\":\"h\",\"version\":1}";
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    std::string line, why;
  } cases[] = {
      {good.substr(0, 40), "not JSON"},
      {"[1,2]", "not a results record"},
      {"{\"theme\":\"dark\"}", "not a results record (no \"version\")"},
      {with("\"version\":1", "\"version\":2"), "record version 2 is not understood by this report"},
      {with("\"class\":5", "\"class\":4"), "\"class\" is not 5-9"},
      {with("\"mark\":null", "\"mark\":6"), "\"mark\" is not 1-5 or null"},
      {with("\"mark\":null,", ""), "no \"mark\""},
      {with("\"letters\":[0,0]", "\"letters\":[0]"), "\"letters\" is not [given, right]"},
      {with("+03:00\",\"finished", "\",\"finished"), "\"started\" is not a time"},
      {with("\"gave_up\":false", "\"gave_up\":0"), "\"gave_up\" is not true or false"},
      {with("\"menu\":[]", "\"menu\":[1]"), "\"menu\" is not a list of texts"},
      {with("\"pupil\":\"A\"", "\"pupil\":7"), "\"pupil\" is not a text"},
  };
  report::Record r;
  std::string why;
  ASSERT_TRUE(report::ParseRecord(good, r, why)) << why;
  for (const Case& c : cases) {
    why.clear();
    EXPECT_FALSE(report::ParseRecord(c.line, r, why)) << c.line;
    EXPECT_EQ(why, c.why) << c.line;
  }
  // Keys of later tutors are welcome.
  EXPECT_TRUE(
      report::ParseRecord(with("\"version\":1", "\"version\":1,\"seat\":{\"row\":2}"), r, why));
}

TEST(ParseIsoTime, OffsetsAndMalformedTimes) {
  struct Case {
    const char* text;
    bool ok;
    int64_t utc;
  } cases[] = {
      {"1970-01-01T00:00:00Z", true, 0},
      {"1970-01-01T03:00:00+03:00", true, 0},
      {"1969-12-31T20:30:00-03:30", true, 0},
      {"2026-12-10T09:00:10+03:00", true, 1'796'882'410},
      {"2024-02-29T12:00:00+00:00", true, 1'709'208'000},
      {"2026-12-10 09:00:10+03:00", false, 0},
      {"2026-13-10T09:00:10+03:00", false, 0},
      {"2026-12-10T09:00:10", false, 0},
      {"2026-12-10T09:00:10+0300", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    int64_t utc = -1;
    EXPECT_EQ(report::ParseIsoTime(c.text, utc), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(utc, c.utc) << c.text;
    }
  }
}

TEST(PupilKey, CaseBlanksAndYoAreOnePupil) {
  const std::string key = report::PupilKey("Семёнова Алёна");
  EXPECT_EQ(key, "семенова алена");
  for (const char* same :
       {"семенова алена", "СЕМЁНОВА  АЛЁНА", " Семенова\tАлена ", "семёнова алёна"})
    EXPECT_EQ(report::PupilKey(same), key) << same;
  EXPECT_NE(report::PupilKey("Семенов Алена"), key);
  EXPECT_EQ(report::PupilKey("Incognito"), "incognito");
}

// Earlier results given back by a page: their rows are the rows the lessons
// logged, and lines that do not fit are left out.
TEST(OutcomesFromRows, RowsThatFitBecomeOutcomes) {
  const std::string text =
      "6\tГлава \"Текст\"\t5\t4\t12\t9\t0\t0\t0\t0\t4\t0\n"
      "5\tБросил\t0\t0\t10\t0\t0\t0\t0\t0\t0\t1\n"
      "4\tclass 4\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"                // no such class
      "5\tmark 6\t0\t0\t0\t0\t0\t0\t0\t0\t6\t0\n"                 // no such mark
      "5\tshort\t0\t0\n"                                          // too few fields
      "5\tsmile \xF0\x9F\x98\x80\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0";  // no CP866 for it: "?"
  const std::vector<LessonOutcome> o = journal::OutcomesFromRows(text);
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0].classNumber, 6);
  EXPECT_EQ(o[0].title, std::string("Глава \"Текст\""_866));
  EXPECT_EQ(o[0].questionsGiven, 5);
  EXPECT_EQ(o[0].lettersRight, 9);
  EXPECT_EQ(o[0].mark, 4);
  EXPECT_FALSE(o[0].gaveUp);
  EXPECT_TRUE(o[1].gaveUp);
  EXPECT_EQ(o[1].lettersGiven, 10);
  EXPECT_EQ(o[2].title, "smile ?");
}
