// `keyletters`: writes the letter planes of russ_key.tab in the current directory.
#include "platform/program.h"
#include "setup/key_setup.h"

namespace {
void Body() {
  RunKeySetup(SetupKind::Letters);
}
}  // namespace

int main(int argc, char** argv) {
  return platform::RunProgram(
      argc, argv,
      {"keyletters",
       "Letter key setup: tells the tutor which key stands for which Cyrillic letter"},
      Body);
}
