#!/usr/bin/env bash
# Builds the browser page into BUILD_WEB/site with Debian's emscripten.
#   web/build.sh [HOST_BUILD [BUILD_WEB]]
# HOST_BUILD is a finished native build (font data, course, key table).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
HOST=$(realpath -m "${1:-$ROOT/build}")
OUT=$(realpath -m "${2:-$ROOT/build-web}")
mkdir -p "$OUT"

EMROOT=/usr/share/emscripten
command -v emcc >/dev/null || { echo "emscripten is not installed (apt-get install emscripten)" >&2; exit 1; }

# Debian's emscripten ships its system libraries prebuilt in a frozen cache
# that a normal user cannot write to (not even its lock file). Give the build
# its own config and a cache folder of its own whose files link to Debian's.
CACHE=$OUT/emcache
if [ ! -e "$CACHE/sysroot_install.stamp" ]; then
  rm -rf "$CACHE"
  cp -as "$EMROOT/cache" "$CACHE"
  rm -f "$CACHE/cache.lock"
fi
CONFIG=$OUT/emscripten.config
sed -e '/^CACHE *=/d' "$EMROOT/.emscripten" >"$CONFIG"
printf "\nCACHE = '%s'\n" "$CACHE" >>"$CONFIG"
export EM_CONFIG=$CONFIG EM_CACHE=$CACHE
# Debian's JavaScript parser for emscripten's optimiser lives outside the
# folders a Node.js from elsewhere searches.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

emcmake cmake -S "$ROOT/web" -B "$OUT" -G Ninja -DTUTOR_HOST_BUILD="$HOST" \
  -DTUTOR_WERROR="${TUTOR_WERROR:-OFF}" >/dev/null
cmake --build "$OUT" -j"$(nproc)"
# What the page's end-to-end test drives Chromium with, kept beside the build.
if command -v npm >/dev/null; then
  mkdir -p "$OUT/node"
  cp "$ROOT/web/test/package.json" "$OUT/node/package.json"
  (cd "$OUT/node" && npm install --no-audit --no-fund --loglevel=error >/dev/null) ||
    echo "npm could not install playwright-core: the page's end-to-end test will be skipped" >&2
fi
echo "The page is in $OUT/site (serve it with: cd $OUT/site && python3 -m http.server)"
