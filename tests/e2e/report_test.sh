#!/usr/bin/env bash
# tutor-report over a fixture folder (pupils of two classes, one girl typed two
# ways, a torn last line, a later record version, a foreign .jsonl, a file
# that is not a journal): the CSV exactly as expected, the warnings, the JSON
# merge, the HTML as headless Chromium shows it (the screenshot is kept in
# the build folder for a person to look at), the exit statuses; and the report
# of a real tutor run.
set -euo pipefail
BIN=${TUTOR_BIN_DIR:?}
SRC=${TUTOR_SOURCE_DIR:?}
FIX=$SRC/tests/report
KEEP=$(dirname "$BIN")/tests/report
mkdir -p "$KEEP"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp -r "$FIX/results" RESULTS
R=$BIN/tutor-report
fail() { echo "FAIL: $*" >&2; exit 1; }

# CSV: byte for byte, the warnings naming file and line.
"$R" RESULTS >out.csv 2>warnings.txt || fail "status $?"
cmp -s out.csv "$FIX/expected.csv" || { diff "$FIX/expected.csv" out.csv; fail "the CSV differs"; }
diff "$FIX/expected-warnings.txt" warnings.txt || fail "the warnings differ"
# The separator for spreadsheets that expect ';', and a field with ';' in it quoted.
"$R" --sep ';' RESULTS 2>/dev/null >semi.csv
head -c 40 semi.csv | grep -q $'^\xef\xbb\xbfsurname;name;pupil;class;' || fail "--sep ';' header"
grep -q ';"Глава ""Текст""; вопросы, ответы";' semi.csv || fail "--sep ';' quoting"
# Filters.
[ "$("$R" --class 7 RESULTS 2>/dev/null | wc -l)" -eq 3 ] || fail "--class 7"
[ "$("$R" --since 2026-12-02 --until 2026-12-02 RESULTS 2>/dev/null | wc -l)" -eq 3 ] ||
  fail "--since/--until"

# JSON: the merged records as one array, each as it was written (later keys kept).
"$R" --format json -o merged.json RESULTS 2>/dev/null
python3 - <<'PY' || fail "the JSON merge"
import json
records = json.load(open("merged.json", encoding="utf-8"))
assert len(records) == 9, len(records)
starts = [r["started"] for r in records]
assert starts == sorted(starts), starts
assert sum(1 for r in records if r.get("comment")) == 1
assert {r["class"] for r in records} == {5, 7}
PY

# HTML: one sheet per class; the girl typed two ways is one pupil; rendered
# by headless Chromium into a screenshot.
"$R" --format html -o report.html RESULTS 2>/dev/null
[ "$(grep -o '<tr><th>Семёнова Алёна</th>' report.html | wc -l)" -eq 1 ] || fail "one pupil, one row"
grep -q '<section class="class"><h2>5 класс</h2>' report.html || fail "no sheet of class 5"
grep -q '<section class="class"><h2>7 класс</h2>' report.html || fail "no sheet of class 7"
grep -q 'прочитано файлов: 4' report.html || fail "the number of files read"
grep -q '>Отказ</span>' report.html || fail "no give-up"
! grep -qi '<script' report.html || fail "the page has a script"
cp report.html "$KEEP/report.html"
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -n "$browser" ]; then
  rm -f "$KEEP/report.png"
  "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1000,760 \
    --screenshot="$KEEP/report.png" "file://$KEEP/report.html" >/dev/null 2>&1 || true
  [ -s "$KEEP/report.png" ] || fail "Chromium made no screenshot"
  # A rendered sheet has colour (the marks), not just a blank page.
  if command -v convert >/dev/null; then
    colours=$(convert "$KEEP/report.png" -format %k info:)
    [ "$colours" -gt 50 ] || fail "the screenshot looks blank ($colours colours)"
  fi
  echo "screenshot: $KEEP/report.png"
else
  echo "no Chromium: the HTML was not rendered"
fi

# Exit statuses and usage.
status=0; "$R" "$work/nothing-here" 2>err || status=$?
[ "$status" -eq 1 ] && grep -q "no such file or folder" err || fail "a missing folder: $status"
mkdir empty; status=0; "$R" empty 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "an empty folder: $status"
for bad in "--format pdf RESULTS" "--class 4 RESULTS" "--since 1.12.2026 RESULTS" "--bogus RESULTS" ""; do
  status=0; "$R" $bad >/dev/null 2>err || status=$?
  [ "$status" -eq 2 ] && grep -q "tutor-report --help" err || fail "'$bad' gave $status"
done
"$R" --help | grep -q "^Usage: tutor-report" || fail "--help"
"$R" --version | grep -Eq "^tutor-report [0-9]" || fail "--version"

# The report of a real run: the tutor's two lessons as two CSV rows (the
# frozen class 5 of the golden screens, so that the sample course may change).
mkdir course
"$BIN/lessonc" build --class 5 -o course "$SRC/tests/golden/course/5/menu.txt" \
  "$SRC/tests/golden/course/5" >/dev/null 2>&1
TUTOR_DATA=$work/course "$BIN/tutor" --headless "$SRC/tests/journal/two-lessons.keys" --seed 5 --results run 2>/dev/null || true
"$R" run >run.csv
[ "$(wc -l <run.csv)" -eq 3 ] || fail "$(cat run.csv)"
grep -q ',Иванов Петя,5,-тся и -ться в глаголах,.*,0,0,10,5,0,0,0,0,3,false,' run.csv || fail "$(cat run.csv)"
grep -q ',0,0,10,0,0,0,0,0,,true,' run.csv || fail "$(cat run.csv)"
echo "tutor-report: CSV, warnings, JSON, HTML and exit statuses as expected"
