// The entry of `tutor`: the front end options, then the program body.
#include "platform/program.h"
#include "shell/lesson_state.h"

int main(int argc, char** argv) {
  static const platform::ProgramInfo info{
      "tutor", "Classroom tutor and tester for Russian spelling and punctuation, classes 5 to 9.",
      "Тренажёр и контроль по русскому языку: орфография и пунктуация, 5-9 классы."};
  return platform::RunProgram(argc, argv, info, TutorMain);
}
