#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) and runs each of them for a given time, all at once.
#
#   fuzz/run.sh [SECONDS] [TARGET...]     default: 600 seconds, every target
#
# Every *_fuzz target in build-fuzz/fuzz is run, refusal (lessonc check against
# the headless tutor's refusal notices) among them.
#
# Seeds come fresh from the sample course (built by the ordinary build into
# build/bin) and from hand-written bodies (fuzz/make_seeds.py). The corpus grows
# in build-fuzz/fuzz/corpus/TARGET and is kept between runs; findings land in
# build-fuzz/fuzz/findings/TARGET-*. The exit status is 1 when any target found
# something. A summary line per target gives its executions, executions per
# second and corpus size.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_EACH=${1:-600}
[ $# -gt 0 ] && shift
BUILD=${BUILD_DIR:-$ROOT/build}
FUZZ_BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
OUT=$FUZZ_BUILD/fuzz

# The course files and lessonc come from the ordinary build.
cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target course lessonc >/dev/null
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DTUTOR_FUZZ=ON \
  -DTUTOR_TESTS=OFF -DTUTOR_BENCH=OFF >/dev/null
cmake --build "$FUZZ_BUILD" -j"$(nproc)" --target fuzz_all >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$OUT"/*_fuzz; do targets+=("$(basename "$t" _fuzz)"); done
fi

SEEDS=$OUT/seeds
rm -rf "$SEEDS"
python3 "$ROOT/fuzz/make_seeds.py" "$BUILD/bin" "$SEEDS"
mkdir -p "$OUT/findings" "$OUT/logs"

max_len() {
  case $1 in
    section|lzhuf|lzhuf_previous|unpack) echo 40000 ;;
    script|lzhuf_roundtrip|keyscript|check|menusource) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$OUT/corpus/$t" "$SEEDS/$t"
  dict=()
  case $t in
    menu|script|section|lzhuf|lzhuf_previous|lzhuf_roundtrip|unpack|keytable|keyscript|utf8|termkeys) ;;
    *) dict=(-dict="$SEEDS/lesson.dict") ;;
  esac
  # The leak checker stays on: every run frees the program's heap at its end.
  "$OUT/${t}_fuzz" -max_total_time="$SECONDS_EACH" -max_len="$(max_len "$t")" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$OUT/findings/$t-" "$OUT/corpus/$t" "$SEEDS/$t" \
    >"$OUT/logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FINDING; status=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$OUT/logs/$t.log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$OUT/logs/$t.log" | tail -1)
  corpus=$(find "$OUT/corpus/$t" -type f | wc -l)
  printf '%-16s %-8s %10s runs %7s exec/s %6s corpus files\n' "$t" "$result" "${runs:-?}" \
    "${rate:-?}" "$corpus"
  [ "$result" = ok ] || grep -E 'ERROR|SUMMARY|fuzz check|runtime error' "$OUT/logs/$t.log" | head -5
done
exit $status
