#!/usr/bin/env bash
# The results journal with the real tutor: two lessons give two records; a run
# stopped in its second lesson (key script used up, kill -9 at any moment)
# keeps the first record whole; 30 runs at once into one folder give 30 files;
# a folder that cannot be written gives the notice and the lessons still run;
# TUTOR_RESULTS works like --results, and both come before tutor.conf; the
# screens stay as they are.
set -euo pipefail
BIN=${TUTOR_BIN_DIR:?}
SRC=${TUTOR_SOURCE_DIR:?}
HERE=$SRC/tests/journal
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
KEYS=$HERE/two-lessons.keys
check() { python3 "$HERE/check_records.py" "$@"; }
# The keys walk the frozen copy of class 5 that the golden screens use, so that
# the sample course may change.
mkdir course
"$BIN/lessonc" build --class 5 -o course "$SRC/tests/golden/course/5/menu.txt" \
  "$SRC/tests/golden/course/5" >/dev/null 2>&1
export TUTOR_DATA=$work/course
fail() { echo "FAIL: $*" >&2; exit 1; }

run() {  # run KEYS [OPTIONS...]: a headless run that uses its keys up (status 3)
  local keys=$1 status=0
  shift
  "$BIN/tutor" --headless "$keys" --seed 5 "$@" 2>"$work/err" || status=$?
  [ "$status" -eq 3 ] || fail "tutor ended with $status: $(cat "$work/err")"
}

# Two lessons: one worked through, one given up.
start=$(date +%s)
run "$KEYS" --results "$work/two" --snapshots "$work/with"
end=$(date +%s)
check "$work/two" two "$(hostname)" "$start" "$((end + 200))"
ls "$work/two" | grep -Eq '^[0-9]{8}-[0-9]{6}_[A-Za-z0-9.-]+_[0-9]+_[0-9a-f]{8}\.jsonl$' ||
  fail "file name: $(ls "$work/two")"
# Every screen (the F1 log included) is the same with the journal and without it.
run "$KEYS" --snapshots "$work/without"
diff -r "$work/with" "$work/without" >/dev/null || fail "the journal changed a screen"

# The key script runs out in the middle of the second lesson: the first record stays.
head -n -2 "$KEYS" >"$work/stop.keys"
run "$work/stop.keys" --results "$work/stopped"
check "$work/stopped" count 1 1
[ -z "$(find "$work/stopped" -name '*.tmp')" ] || fail "a scratch file was left behind"

# A pupil at a real terminal finishes a lesson, opens the next one, and the
# machine dies (kill -9): the finished lesson is on disk, whole.
if command -v tmux >/dev/null; then
  T() { tmux -L "journal-e2e-$$" -f /dev/null "$@"; }
  T new-session -d -s t -x 80 -y 25 "cd '$work' && exec '$BIN/tutor' --terminal --seed 5 --results '$work/tty'"
  send() { for k in "$@"; do T send-keys -t t "$k"; sleep 0.15; done; }
  sleep 1
  send Space; sleep 0.5
  T send-keys -t t -l "Иванов"; send Enter
  T send-keys -t t -l "Петя"; send Enter Enter Enter Down Enter; sleep 0.5
  send Enter; for _ in $(seq 12); do send Enter; done
  send Enter Down Enter; sleep 0.5
  for _ in $(seq 50); do [ "$(cat "$work"/tty/*.jsonl 2>/dev/null | wc -l)" -ge 1 ] && break; sleep 0.1; done
  pid=$(T display-message -p -t t '#{pane_pid}')
  kill -9 "$pid"
  T kill-server 2>/dev/null || true
  check "$work/tty" count 1 1
fi

# kill -9 at arbitrary moments of many runs: every file is whole, lines are
# records, no run lost a lesson it had finished before the kill.
mkdir -p "$work/killed"
for i in $(seq 20); do
  "$BIN/tutor" --headless "$KEYS" --seed 5 --results "$work/killed" 2>/dev/null &
  pid=$!
  sleep "0.0$((i % 10))"  # 0 to 90 ms: a run takes about 80
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
check "$work/killed" count "$(find "$work/killed" -name '*.jsonl' | wc -l)" \
  "$(cat "$work/killed"/*.jsonl 2>/dev/null | wc -l)"

# 30 runs at once into one folder: 30 files, every record.
for i in $(seq 30); do
  "$BIN/tutor" --headless "$KEYS" --seed 5 --results "$work/class" 2>/dev/null &
done
wait || true
check "$work/class" count 30 60

# TUTOR_RESULTS works like the option; the option wins over it.
TUTOR_RESULTS=$work/env run "$KEYS"
check "$work/env" count 1 2
diff <(check "$work/two" lines) <(check "$work/env" lines) || fail "TUTOR_RESULTS gave other records"
TUTOR_RESULTS=$work/env-lost run "$KEYS" --results "$work/option"
[ ! -e "$work/env-lost" ] && check "$work/option" count 1 2 >/dev/null || fail "the option did not win"

# The settings file's "results" comes last: used alone, beaten by TUTOR_RESULTS.
mkdir -p "$work/config/russtutor"
echo "results = $work/conf" >"$work/config/russtutor/tutor.conf"
XDG_CONFIG_HOME=$work/config run "$KEYS"
check "$work/conf" count 1 2 >/dev/null || fail "the settings' results folder was not used"
XDG_CONFIG_HOME=$work/config TUTOR_RESULTS=$work/env2 run "$KEYS"
check "$work/env2" count 1 2 >/dev/null && check "$work/conf" count 1 2 >/dev/null ||
  fail "TUTOR_RESULTS did not win over the settings"

# A folder that cannot be made (a file stands in its way): the reason on
# standard error, the notice before the title, then the lessons as always.
echo "not a folder" >"$work/blocked"
{ echo "Enter"; cat "$KEYS"; } >"$work/notice.keys"
run "$work/notice.keys" --results "$work/blocked/results" --snapshots "$work/notice"
grep -q "tutor: the results will not be saved: .*blocked" "$work/err" || fail "stderr: $(cat "$work/err")"
grep -q "Результаты не будут сохранены: это не папка" "$work/notice/0001.txt" ||
  fail "no notice on the first screen: $(sed -n 3,27p "$work/notice/0001.txt")"
grep -q "$work/blocked/results" "$work/notice/0001.txt" || fail "the notice does not name the folder"
# After the notice the screens are those of a run without a journal.
last=$(ls "$work/without"/*.bin | tail -1)
cmp -s "$last" "$work/notice/$(basename "$last" .bin | awk '{printf "%04d", $1 + 1}').bin" ||
  fail "the lessons did not run as always after the notice"
[ ! -e "$work/blocked/results" ] || fail "something was written"

# A run that ends before any lesson leaves no file.
printf 'wait:300 Space\n"Иванов" Enter\n' >"$work/none.keys"
run "$work/none.keys" --results "$work/none"
[ -z "$(ls -A "$work/none")" ] || fail "an empty run left $(ls "$work/none")"
echo "journal: two records, stops and kills keep whole files, 30 runs give 30 files, notice, TUTOR_RESULTS"
