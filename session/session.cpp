#include "session/session.h"

namespace {
SessionState sessionState;
}

SessionState& Session() {
  return sessionState;
}
void ResetSessionState() {
  sessionState = SessionState{};
}
