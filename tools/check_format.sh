#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format
# makes of it under .clang-format; with --fix, formats them instead.
# CI runs this through the test `format.clang_format`.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
command -v "$CLANG_FORMAT" >/dev/null || { echo "clang-format is not installed" >&2; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  "$CLANG_FORMAT" -i "${files[@]}"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! "$CLANG_FORMAT" --dry-run -Werror "$f" 2>/dev/null; then
    echo "not formatted: $f (tools/check_format.sh --fix formats it)" >&2
    bad=1
  fi
done
[ $bad -eq 0 ] && echo "formatted: ${#files[@]} files"
exit $bad
