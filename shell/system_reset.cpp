#include "shell/system_reset.h"

#include "exercises/reading_text.h"
#include "keyboard/key_reader.h"
#include "lessondata/script_reader.h"
#include "lessondata/section_loader.h"
#include "platform/program.h"
#include "scoring/score.h"
#include "screen/toolkit.h"
#include "session/session.h"
#include "shell/lesson_state.h"
#include "shell/menu_tree.h"
#include "shell/results_rows.h"
#include "shell/results_viewer.h"

void ResetSystem() {
  platform::ResetMachine();
  ResetSessionState();
  ResetScreenState();
  ResetKeyboardState();
  ResetLoaderState();
  ResetScriptState();
  ResetScoreState();
  ResetReadingState();
  ResetLessonState();
  ResetMenuTree();
  ResetResultsState();
  ResetViewerState();
  InstallGlobalKeys();
}
