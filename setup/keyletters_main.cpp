// `keyletters`: writes the letter planes of russ_key.tab in the current directory
// (or of the table named by --keys).
#include "platform/program.h"
#include "screen/font_stand_ins.h"
#include "setup/key_setup.h"

namespace {
void Body() {
  RunKeySetup(SetupKind::Letters);
}
}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv,
      {"keyletters", "Letter key setup: tells the tutor which key stands for which Cyrillic letter",
       "Настройка букв: какая клавиша даёт какую русскую букву в тренажёре", nullptr,
       platform::ResetMachine, AnnounceFontStandIns, false,
       "Установка букв — Репетитор по русскому языку"},
      Body);
}
