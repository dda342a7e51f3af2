#!/usr/bin/env bash
# lessonc try opens the lesson at once (no title, name or class choice), and
# --from-start goes the full way; lessonc preview writes one picture per screen.
set -euo pipefail
BIN=${TUTOR_BIN_DIR:?}
SRC=${TUTOR_SOURCE_DIR:?}
LESSON=$SRC/course/5/01-bezudarnye.les
TITLE='Безударные гласные в корне слова'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
row() { sed -n "$(($2 + 3))p" "$1"; }  # row N (0-based) of a snapshot's text

# At once: the very first screen is the lesson's, with its title on the top row;
# Esc and Enter (Да) give it up and the tutor ends with status 0.
printf 'Esc\nEnter\n' >"$work/giveup.keys"
"$BIN/lessonc" try "$LESSON" --headless "$work/giveup.keys" --snapshots "$work/once" 2>"$work/err" ||
  fail "try: status $? ($(cat "$work/err"))"
row "$work/once/0001.txt" 0 | grep -q "$TITLE" || fail "try: first screen is not the lesson: $(row "$work/once/0001.txt" 0)"
grep -l 'Фамилия' "$work"/once/*.txt >/dev/null && fail "try asked for the pupil's name"
grep -l 'Отказ' "$work"/once/*.txt >/dev/null || fail "try: no give-up dialog"

# --from-start: the title screen first, then the name.
printf 'wait:500 Space\n' >"$work/title.keys"
st=0
"$BIN/lessonc" try "$LESSON" --from-start --headless "$work/title.keys" --snapshots "$work/full" \
  2>"$work/err" || st=$?
[ $st -eq 3 ] || fail "try --from-start: status $st ($(cat "$work/err"))"
row "$work/full/0001.txt" 0 | grep -q "$TITLE" && fail "try --from-start opened the lesson at once"
grep -l 'Фамилия' "$work"/full/*.txt >/dev/null || fail "try --from-start: no name entry after the title"

# preview: one PNG per screen of the same run the headless tutor makes (every
# stop answered with Enter), each 640x350.
"$BIN/lessonc" preview "$LESSON" -o "$work/pictures" --wrong 2>"$work/err" ||
  fail "preview: status $? ($(cat "$work/err"))"
mkdir -p "$work/course"
for i in $(seq 400); do echo Enter; done >"$work/enter.keys"
printf '[M0]\nПроба урока.\n$.\nУрок.{01-bezudarnye}\n#\n' >"$work/menu.txt"
"$BIN/lessonc" build --class 5 -o "$work/course" "$work/menu.txt" "$LESSON" 2>/dev/null
"$BIN/tutor" --data "$work/course" --lesson 500.cod:0 --seed 1 --headless "$work/enter.keys" \
  --snapshots "$work/same" 2>/dev/null || fail "the headless run of the preview's keys failed"
screens=$(ls "$work"/same/*.txt | wc -l)
pictures=$(ls "$work"/pictures/*.png | wc -l)
[ "$screens" -gt 5 ] || fail "only $screens screens"
[ "$pictures" -eq "$screens" ] || fail "$pictures pictures for $screens screens"
for p in "$work"/pictures/*.png; do
  file "$p" | grep -q 'PNG image data, 640 x 350' || fail "$p: $(file "$p")"
done
grep -q "$pictures screen pictures" "$work/err" || fail "preview: $(cat "$work/err")"
# A second preview into the same folder refuses, leaving the pictures.
st=0
"$BIN/lessonc" preview "$LESSON" -o "$work/pictures" 2>"$work/err" || st=$?
[ $st -eq 1 ] || fail "preview into a folder of pictures: status $st"
# The author's keys: give the lesson up at once; one lesson screen and the dialog.
"$BIN/lessonc" preview "$LESSON" -o "$work/mine" --keys "$work/giveup.keys" 2>"$work/err" ||
  fail "preview --keys: $(cat "$work/err")"
[ "$(ls "$work"/mine/*.png | wc -l)" -eq "$(ls "$work"/once/*.txt | wc -l)" ] ||
  fail "preview --keys: $(ls "$work"/mine | wc -l) pictures, try made $(ls "$work"/once/*.txt | wc -l) screens"
# By default every task is answered right: the run (its journal shows it) ends
# on the grading screen with the mark 5, and the tutor ends cleanly.
TUTOR_RESULTS="$work/results" "$BIN/lessonc" preview "$LESSON" -o "$work/right" 2>"$work/err" ||
  fail "preview with the right answers: $(cat "$work/err")"
grep -q 'cannot be typed' "$work/err" && fail "preview: $(cat "$work/err")"
grep -q '"mark":5,"gave_up":false' "$work"/results/*.jsonl ||
  fail "preview did not answer right: $(cat "$work"/results/*.jsonl)"
[ "$(ls "$work"/right/*.png | wc -l)" -gt 5 ] || fail "preview with the right answers: too few pictures"
# An expected answer no key types is named with its file and line: a key
# table (named in the user's tutor.conf) without the comma.
mkdir -p "$work/cfg/russtutor"
cp "$BIN/russ_key.tab" "$work/nocomma.tab"
printf '~' | dd of="$work/nocomma.tab" bs=1 seek=$((0x33)) conv=notrunc 2>/dev/null
echo "keys = $work/nocomma.tab" >"$work/cfg/russtutor/tutor.conf"
printf '@H\nПроба\n@D\nРасставьте знаки.\n$\nРаз<,>два<.>\n#\n' >"$work/comma.les"
XDG_CONFIG_HOME="$work/cfg" "$BIN/lessonc" preview "$work/comma.les" -o "$work/comma" 2>"$work/err" ||
  fail "preview of comma.les: $(cat "$work/err")"
grep -q 'comma.les:3: sign "," is on no key of the key table: the answer cannot be typed' "$work/err" ||
  fail "preview did not name the answer that cannot be typed: $(cat "$work/err")"
echo "try and preview: $pictures pictures"
