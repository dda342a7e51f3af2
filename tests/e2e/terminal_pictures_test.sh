#!/usr/bin/env bash
# The pictures of the tutor in a terminal (tmux, 80x25 and 100x30): the title's
# words as text in its plate and strips, the class choice's big "5 класс" and
# its plate as text, and the grading screen's mark as a block digit three rows
# tall, each checked in the text the terminal holds.
set -u
BIN=${TUTOR_BIN_DIR:?TUTOR_BIN_DIR must name the folder of the programs}
command -v tmux >/dev/null || { echo "tmux is needed for this test"; exit 1; }
[ -x "$BIN/tutor" ] && [ -x "$BIN/lessonc" ] || { echo "build tutor and lessonc first"; exit 1; }

WORK=$(mktemp -d)
SOCK=tutor-pictures-$$
T() { tmux -L "$SOCK" -f /dev/null "$@"; }
cleanup() { T kill-server 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A course of one lesson (two gaps) beside a link to the program.
mkdir -p "$WORK/src" "$WORK/run"
cat >"$WORK/src/menu.txt" <<'MENU'
[M0]
Русский язык, 5 класс.
$.
Орфография.[M1]
Ещё раз буквы.{bukvy}
#
[M1]
Орфография.
$.
Пропущенные буквы.{bukvy}
#
MENU
printf '@H\nПропущенные буквы\n@W\nВставьте пропущенные буквы.\n$\nг<О>ра, тр<А>ва\n#\n' >"$WORK/src/bukvy.les"
"$BIN/lessonc" build --class 5 -o "$WORK/run" "$WORK/src/menu.txt" "$WORK/src" >/dev/null ||
  { echo "lessonc could not build the test course"; exit 1; }
cp "$BIN/russ_key.tab" "$WORK/run/"
ln -s "$BIN/tutor" "$WORK/run/tutor"

T new-session -d -s keep -x 80 -y 25 "sleep 3600"
screen() { T capture-pane -t t -p; }
wait_for() {  # wait_for TEXT: until the pane shows TEXT (5 s at most)
  for _ in $(seq 50); do screen | grep -qF -- "$1" && return 0; sleep 0.1; done
  return 1
}
settle() {
  local a b
  a=$(screen)
  for _ in $(seq 30); do sleep 0.3; b=$(screen); [ "$a" = "$b" ] && return 0; a=$b; done
}
send() { for k in "$@"; do case $k in lit:*) T send-keys -t t -l "${k#lit:}" ;; *) T send-keys -t t "$k" ;; esac; sleep 0.05; done; }
row() { screen | sed -n "$(($1 + 1 + TOP))p"; }  # row N of the 80x25 screen

# The mark digits as the terminal draws them: three rows of two quadrant cells.
mark_rows() {
  case $1 in
    1) echo '▟▌|▐▌|▟▙' ;; 2) echo '▀▚|▗▘|▙▄' ;; 3) echo '▀▚|▝▚|▄▞' ;;
    4) echo '▌▐|▀▜| ▐' ;; 5) echo '▛▀|▀▚|▄▞' ;;
  esac
}

for size in 80x25 100x30; do
  w=${size%x*} h=${size#*x}
  TOP=$(((h - 25) / 2))
  T kill-session -t t 2>/dev/null
  T new-session -d -s t -x "$w" -y "$h" "cd '$WORK/run' && COLORTERM=truecolor ./tutor --terminal --seed 3; sleep 600"
  # The title: its words as text, where the picture has them.
  if wait_for "Русский язык"; then
    settle
    screen >"$WORK/title-$size.txt"
    for words in "Русский язык" "Тренажёр и контроль" "Орфография и пунктуация" "для 5 - 9 классов" \
      "Школьная мастерская, 2026"; do
      grep -qF -- "$words" "$WORK/title-$size.txt" || fail "$size title: '$words' is not shown as text"
    done
    row 6 | grep -qF "Русский язык" || fail "$size title: the product title is not in the plate's row"
  else
    fail "$size: no title with its words"
    screen | head -25
  fi
  send Space lit:Петров Enter lit:Петя Enter
  # The class choice: the big class number and word, and the copied plate.
  if wait_for "5 класс"; then
    settle
    row 0 | grep -qF "5 класс" || fail "$size class choice: '5 класс' is not on the top row"
    row 13 | grep -qF "Русский язык" || fail "$size class choice: the plate's words are not in rows 12-17"
  else
    fail "$size: no '5 класс' on the class choice"
    screen | head -3
  fi
  # Into the lesson, one wrong letter and one right, to the grading screen.
  send Enter; wait_for "Русский язык, 5 класс" >/dev/null; settle
  send Enter; wait_for "Пропущенные буквы" >/dev/null; settle
  send Enter; settle
  send lit:А Enter; settle
  send lit:А Enter; settle
  for _ in 1 2 3; do screen | grep -qF "ставлю Вам оценку" && break; send Enter; settle; done
  if wait_for "ставлю Вам оценку"; then
    settle
    screen >"$WORK/grading-$size.txt"
    n=$(grep -n "ставлю Вам оценку" "$WORK/grading-$size.txt" | head -1 | cut -d: -f1)
    line=$(sed -n "${n}p" "$WORK/grading-$size.txt")
    # The two cells after "оценку" and a blank: where the big digit stands.
    prefix=${line%%оценку*}оценку
    col=$((${#prefix} + 2))
    got="${line:$col:2}"
    above=$(sed -n "$((n - 1))p" "$WORK/grading-$size.txt")
    below=$(sed -n "$((n + 1))p" "$WORK/grading-$size.txt")
    shape="${above:$col:2}|$got|${below:$col:2}"
    found=""
    for m in 1 2 3 4 5; do [ "$(mark_rows $m)" = "$shape" ] && found=$m; done
    if [ -z "$found" ]; then
      fail "$size grading: the mark is no block digit of the table (got '$shape')"
      sed -n "$((n - 2)),$((n + 2))p" "$WORK/grading-$size.txt"
    else
      echo "$size grading: mark $found drawn as $shape"
    fi
  else
    fail "$size: never reached the grading screen"
    screen
  fi
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "terminal pictures: all cases passed"
