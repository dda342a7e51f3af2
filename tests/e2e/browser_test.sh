#!/usr/bin/env bash
# The tutor in the browser page against the headless tutor: the same keys, the
# same screens. Needs the web build (./dev web); skipped without it.
set -euo pipefail
SRC=${TUTOR_SOURCE_DIR:?}
BIN=${TUTOR_BIN_DIR:?}
WEB=${TUTOR_WEB_DIR:-$SRC/build-web}
skip() { echo "skipped: $*"; exit 77; }
[ -f "$WEB/site/tutor.wasm" ] || skip "no web build in $WEB (./dev web makes one)"
command -v node >/dev/null || skip "no node"
command -v chromium >/dev/null || command -v chromium-browser >/dev/null || skip "no chromium"
[ -d "$WEB/node/node_modules/playwright-core" ] || skip "no playwright-core in $WEB/node"
NODE_PATH=$WEB/node/node_modules exec node "$SRC/web/test/page_e2e.js" "$WEB/site" "$BIN" "$WEB/e2e"
