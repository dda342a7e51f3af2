#include "screen/toolkit.h"

namespace {
ScreenState screenState;
}

ScreenState& Screen() {
  return screenState;
}

void ResetScreenState(ToolkitVariant variant) {
  screenState.variant = variant;
  screenState.depth = 0;
  screenState.cursorVisible = 1;
}
