// `keysigns`: writes the sign plane of russ_key.tab in the current directory.
#include "platform/program.h"
#include "screen/font_stand_ins.h"
#include "setup/key_setup.h"

namespace {
void Body() {
  RunKeySetup(SetupKind::Signs);
}
}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv,
      {"keysigns", "Sign key setup: tells the tutor which key stands for which punctuation sign",
       "Настройка знаков: какая клавиша даёт какой знак препинания в тренажёре", nullptr,
       platform::ResetMachine, AnnounceFontStandIns, false,
       "Установка знаков — Репетитор по русскому языку"},
      Body);
}
