#!/usr/bin/env bash
# The SCORM packages in a learning platform's run-time (scorm-again) in headless
# Chromium. Needs the packages (./dev scorm); skipped without them.
set -euo pipefail
SRC=${TUTOR_SOURCE_DIR:?}
BIN=${TUTOR_BIN_DIR:?}
WEB=${TUTOR_WEB_DIR:-$SRC/build-web}
skip() { echo "skipped: $*"; exit 77; }
[ -f "$WEB/tutor-scorm12.zip" ] && [ -f "$WEB/tutor-scorm2004.zip" ] || skip "no SCORM packages in $WEB (./dev scorm makes them)"
command -v node >/dev/null || skip "no node"
command -v chromium >/dev/null || command -v chromium-browser >/dev/null || skip "no chromium"
[ -d "$WEB/node/node_modules/playwright-core" ] && [ -d "$WEB/node/node_modules/scorm-again" ] ||
  skip "no playwright-core or scorm-again in $WEB/node"
NODE_PATH=$WEB/node/node_modules exec node "$SRC/web/test/scorm_e2e.js" "$WEB" "$BIN" "$WEB/scorm-e2e"
