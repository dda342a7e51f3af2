#!/usr/bin/env bash
# A long headless soak of `tutor` under AddressSanitizer and UBSan: many sessions
# of the sample course played with random keys (fuzz/soak.py says what is checked).
#
#   fuzz/soak.sh [SESSIONS] [KEYS_PER_SESSION]     default: 60 sessions of 1500 keys
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SESSIONS=${1:-60}
KEYS=${2:-1500}
BUILD=${ASAN_BUILD_DIR:-$ROOT/build-asan}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DTUTOR_SANITIZE=ON -DTUTOR_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target tutor course default_key_table >/dev/null
exec python3 "$ROOT/fuzz/soak.py" "$BUILD/bin" "$SESSIONS" "$KEYS" "$BUILD/soak"
