// The entry of `tutor`: the front end options, then the program body. The
// results journal (off unless a results folder is given) is opened before the
// front end, so that a folder it cannot write is reported on a plain standard
// error, and hears the shell from the start of the body.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "journal/results_journal.h"
#include "platform/config.h"
#include "platform/places.h"
#include "platform/program.h"
#include "screen/font_stand_ins.h"
#include "shell/lesson_state.h"
#include "shell/system_reset.h"

namespace {

// Before the front end: a wrong --lesson is a wrong command line (status 2 on
// a plain standard error), then the journal.
void BeforeFrontEnd() {
  const std::string& lesson = platform::LessonOption();
  std::string file;
  int32_t offset = 0;
  if (!lesson.empty() && !ParseLessonOption(lesson, file, offset)) {
    std::fprintf(stderr,
                 "tutor: --lesson takes a course file and a byte offset, such as 500.cod:0, "
                 "not '%s'\n",
                 lesson.c_str());
    std::exit(2);
  }
  journal::OpenResultsJournal(
      journal::ResultsFolder(platform::ResultsOption(), platform::SettingValue("results")));
}

void Body() {
  journal::StartResultsJournal();
  if (platform::LessonOption().empty())
    TutorMain();
  else
    OpenLessonMain(platform::LessonOption());
}

}  // namespace

int main(int argc, char** argv) {
  static const platform::ProgramInfo info{
      "tutor",
      "Classroom tutor and tester for Russian spelling and punctuation, classes 5 to 9.",
      "Тренажёр и контроль по русскому языку: орфография и пунктуация, 5-9 классы.",
      BeforeFrontEnd,
      ResetSystem,
      AnnounceFontStandIns,
      true,
      "Репетитор по русскому языку, 5-9 классы"};
  const int code = platform::RunProgram(argc, argv, info, Body);
  journal::CloseResultsJournal();
  return code;
}
