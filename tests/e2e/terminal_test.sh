#!/usr/bin/env bash
# The terminal front end under tmux (80x25): each screen, with its characters,
# colours, underline and blink, against the headless snapshot of the same keys;
# the keys themselves; resizing; and the terminal given back as it was after
# normal ends, fatal stops, Ctrl+C, every signal that ends a process, a crash
# and Ctrl+Z; signals ignored by the parent stay ignored, handlers of the
# program still run.
set -u
BIN=${TUTOR_BIN_DIR:?TUTOR_BIN_DIR must name the folder of the programs}
TESTS=$(dirname "$BIN")/tests
PROBE=$TESTS/terminal_probe
CHECK=$TESTS/capture_check
command -v tmux >/dev/null || { echo "tmux is needed for this test"; exit 1; }
[ -x "$PROBE" ] && [ -x "$CHECK" ] || { echo "build the test programs first ($PROBE)"; exit 1; }

WORK=$(mktemp -d)
SOCK=tutor-e2e-$$
T() { tmux -L "$SOCK" -f /dev/null "$@"; }
cleanup() { T kill-server 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The program runs as a job of an interactive shell, so that
# Ctrl+C and Ctrl+Z reach it alone; the shell tells how it ended or stopped and
# whether the terminal's settings are those it found, and brings a stopped
# program back when the test asks.
cat >"$WORK/runner.sh" <<'EOF'
before=$(stty -g)
dir=$1; shift
cd "$dir"
same() { [ "$before" = "$(stty -g)" ] && echo same || echo changed; }
COLORTERM=truecolor bash -c 'echo $$ > pid; [ -n "${IGNORE:-}" ] && trap "" $IGNORE; exec "$@"' sh "$@" --terminal
rc=$?
while [ $rc -eq 148 ]; do
  echo "stopped stty=$(same)"
  while [ ! -e resume ]; do sleep 0.1; done
  rm -f resume
  fg >/dev/null
  rc=$?
done
echo "ended rc=$rc stty=$(same)"
sleep 600
EOF

# One server for the whole test, kept alive by an idle session.
T new-session -d -s keep -x 80 -y 25 "sleep 3600"

start() {  # start PROGRAM [ENV=VALUE...]: a fresh 80x25 session
  T kill-session -t t 2>/dev/null
  rm -f "$WORK/pid"
  T new-session -d -s t -x 80 -y 25 "${*:2} bash --norc --noprofile -i '$WORK/runner.sh' '$WORK' $1"
  for _ in $(seq 50); do [ -s "$WORK/pid" ] && break; sleep 0.1; done
  PID=$(cat "$WORK/pid" 2>/dev/null)
}

screen() { T capture-pane -t t -p; }
flag() { T display-message -p -t t "#{$1}"; }

wait_for() {  # wait_for TEXT: until the pane shows TEXT (5 s at most)
  for _ in $(seq 50); do screen | grep -qF -- "$1" && return 0; sleep 0.1; done
  return 1
}

settle() {  # until the pane stays the same for 0.3 s
  local a b
  a=$(T capture-pane -t t -p -e)
  for _ in $(seq 30); do
    sleep 0.3
    b=$(T capture-pane -t t -p -e)
    [ "$a" = "$b" ] && return 0
    a=$b
  done
}

send() {  # send KEY...: tmux key names, or lit:TEXT for literal text
  for k in "$@"; do
    case $k in
      lit:*) T send-keys -t t -l "${k#lit:}" ;;
      *) T send-keys -t t "$k" ;;
    esac
    sleep 0.05
  done
}

headless() {  # headless NAME PROGRAM SCRIPT: snapshots of the same keys
  local dir=$WORK/$1
  rm -rf "$dir"
  printf '%s\n' "$3" >"$WORK/$1.keys"
  (cd "$WORK" && "$2" --headless "$WORK/$1.keys" --snapshots "$dir" 2>/dev/null)
  LAST=$(ls "$dir"/*.txt | tail -1)
}

compare() {  # compare NAME [TOP LEFT]: the pane against the last snapshot
  T capture-pane -t t -p -e -N >"$WORK/$1.capture"
  if ! "$CHECK" "$WORK/$1.capture" "$LAST" "${LAST%.txt}.bin" "${@:2}" >"$WORK/$1.diff"; then
    fail "$1: the terminal differs from the headless screen"
    head -40 "$WORK/$1.diff"
  fi
}

ended() {  # ended NAME RC: the program ended with RC and gave the terminal back
  if ! wait_for "ended rc=$2 stty=same"; then
    fail "$1: expected 'ended rc=$2 stty=same', the pane shows:"
    screen | grep -v '^$' | tail -5
  fi
  [ "$(flag alternate_on)" = 0 ] || fail "$1: still on the alternate screen"
  [ "$(flag cursor_flag)" = 1 ] || fail "$1: the cursor stays hidden"
  [ "$(flag keypad_cursor_flag)" = 0 ] || fail "$1: the cursor keys stay in application mode"
}

# --- Screens and keys, each against the headless run of the same keys ------

run_case() {  # run_case NAME "HEADLESS SCRIPT" TMUX-KEYS...
  local name=$1 script=$2
  shift 2
  headless "$name" "$PROBE" "$script"
  start "$PROBE"
  wait_for "terminal probe" || fail "$name: the probe did not start"
  send "$@"
  settle
  compare "$name"
}

run_case keys-named $'F1\nEsc\nUp\n"Й"\n"a"\n"P"' F1 Escape Up lit:Й lit:a P
run_case keys-grey $'Home\nEnd\nPgUp\nPgDn\nIns\nDel\nBackspace\nTab\nEnter\nSpace\nDown\nLeft\nRight' \
  Home End PPage NPage IC DC BSpace Tab Enter Space Down Left Right
run_case keys-function $'F2\nF3\nF4\nF5\nF6\nF7\nF8\nF9\nF10\nF11\nF12\nShift+F1' \
  F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 S-F1
run_case keys-typed $'"Ё"\n"ё"\n"Ж"\n"ж"\n"Щ"\n"A"\n"!"\n"\\""\n"z"\n","\n"."' \
  lit:Ё lit:ё lit:Ж lit:ж lit:Щ lit:A 'lit:!' 'lit:"' lit:z lit:, lit:.
# The headless script sets Scroll Lock as soon as the burst before it is typed,
# before the program reads it: "b" here, which the terminal gets after Ctrl+S.
run_case scroll-lock $'"a"\n"b"\nscrolllock:on\n"c"' lit:a C-s lit:b lit:c
run_case tutor-fonts $'"P"\n"C"' P C
cursor=$(sed -n 1p "$LAST")
[ "cursor $(flag cursor_y) $(flag cursor_x) on" = "$cursor" ] ||
  fail "cursor: the terminal has it at $(flag cursor_y) $(flag cursor_x), the snapshot says '$cursor'"
[ "$(flag cursor_flag)" = 1 ] || fail "cursor: not shown"
run_case title-state $'"T"' T

# --- The real programs, where they are built --------------------------------

program_case() {  # program_case NAME PROGRAM SHOWN-FIRST "HEADLESS SCRIPT" TMUX-KEYS...
  local name=$1 prog=$2 first=$3 script=$4
  shift 4
  [ -x "$prog" ] || { echo "skipped $name: $prog is not built"; return; }
  headless "$name" "$prog" "$script"
  start "$prog"
  wait_for "$first" || fail "$name: $(basename "$prog") did not start"
  send "$@"
  settle
  compare "$name"
}

# Past the title with a key, a name typed in Cyrillic, the results log (F1)
# closed with Esc, and an arrow in the class choice.
program_case tutor-class-choice "$BIN/tutor" "░░░░" \
  $'Space\n"Иванов"\nEnter\n"Петя"\nEnter\nF1\nEsc\nRight' \
  Space lit:Иванов Enter lit:Петя Enter F1 Escape Right
program_case tutor-name-entry "$BIN/tutor" "░░░░" $'Space\n"Ёж"' Space lit:Ёж

# The setup programs with their own font and the standard palette; the keys are
# not confirmed, so neither run writes the key table.
rm -f "$WORK/russ_key.tab"
program_case keyletters "$BIN/keyletters" "Установка букв" $'"ф"\n"Ы"\nLeft' lit:ф lit:Ы Left
program_case keysigns "$BIN/keysigns" "(c)" $'"."\n","\nRight' lit:. lit:, Right

# --- Resizing: a notice while too small, centred when larger -------------
run_case resize $'"P"' P
T resize-window -t t -x 60 -y 20
wait_for "Terminal too small" || fail "resize: no notice at 60x20"
T resize-window -t t -x 100 -y 31
settle
compare resize-large 3 10
T resize-window -t t -x 80 -y 25
settle
compare resize-back

# --- The terminal given back -----------------------------------------------
start "$PROBE"; wait_for "terminal probe"; send Q; ended quit 0
start "$PROBE"; wait_for "terminal probe"; kill -TERM "$PID"; ended sigterm 143
start "$PROBE"; wait_for "terminal probe"; send C-c; ended ctrl-c 130
start "$PROBE"; wait_for "terminal probe"; kill -HUP "$PID"; ended sighup 129
# A crash ends as SIGSEGV does; under AddressSanitizer its own SEGV handler,
# which the front end keeps, reports the crash and exits with status 1.
crash_rc=139
ldd "$PROBE" 2>/dev/null | grep -q libasan && crash_rc=1
start "$PROBE"; wait_for "terminal probe"; send K; ended crash $crash_rc
start "$PROBE"; wait_for "terminal probe"; send X; ended fatal-stop 1
screen | grep -qF "Fatal stop of the probe!" || fail "fatal-stop: the message was not shown after the end"

# Every other signal whose default action ends the process gives the terminal
# back too, and ends the program as that signal does (status 128 + number).
for s in USR1 USR2 ALRM PIPE XCPU XFSZ VTALRM PROF SYS TRAP STKFLT PWR IO RTMIN; do
  n=$(kill -l "$s" 2>/dev/null) || continue
  start "$PROBE"; wait_for "terminal probe"; kill -"$s" "$PID"; ended "sig$s" $((128 + n))
done
# A signal the parent set to be ignored (nohup) stays ignored: the program goes on.
start "$PROBE" IGNORE=USR1; wait_for "terminal probe"; kill -USR1 "$PID"; sleep 0.3
[ "$(flag alternate_on)" = 1 ] || fail "ignored USR1: the program did not go on"
send Q; ended ignored-usr1 0
start "$PROBE" IGNORE=HUP; wait_for "terminal probe"; kill -HUP "$PID"; sleep 0.3
[ "$(flag alternate_on)" = 1 ] || fail "ignored HUP: the program did not go on"
send Q; ended ignored-hup 0
# A handler the program had before still runs; as it returns, the program goes
# on and has the terminal again, drawn afresh.
rm -f "$WORK/usr2-seen"
headless own-usr2 "$PROBE" $'"P"'
start "$PROBE" PROBE_OWN_USR2=1; wait_for "terminal probe"; send P; settle
kill -USR2 "$PID"; sleep 0.3
[ -e "$WORK/usr2-seen" ] || fail "own USR2 handler: it did not run"
settle
[ "$(flag alternate_on)" = 1 ] || fail "own USR2 handler: the program did not take the terminal again"
compare own-usr2
send Q; ended own-usr2 0

# A fatal stop of tutor before its first screen: the message stays readable,
# and the reason line follows it.
if [ -x "$BIN/tutor" ]; then
  mkdir -p "$WORK/alone" && cp "$BIN/tutor" "$WORK/alone/"
  start "$WORK/alone/tutor"; ended no-key-table 1
  screen | grep -qF "Keyboard not installed!  (Run program INSTALL.EXE)" ||
    fail "no-key-table: the message was not shown after the end"
  # Standard error gives the reason below it, once the terminal is given back.
  T capture-pane -t t -p -J | grep -qF "tutor: no key table: looked for $WORK/alone/russ_key.tab" ||
    fail "no-key-table: no reason on standard error: $(screen)"
fi

# Ctrl+Z gives the terminal back; fg takes it again and redraws.
headless suspend "$PROBE" $'"P"'
start "$PROBE"; wait_for "terminal probe"; send P; settle
send C-z
wait_for "stopped stty=same" || fail "suspend: the shell did not get the terminal back as it was"
[ "$(flag alternate_on)" = 0 ] || fail "suspend: still on the alternate screen"
[ "$(flag cursor_flag)" = 1 ] || fail "suspend: the cursor stays hidden"
touch "$WORK/resume"
for _ in $(seq 30); do [ "$(flag alternate_on)" = 1 ] && break; sleep 0.1; done
settle
compare suspend-resumed
send Q; ended after-resume 0

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "terminal front end: all cases passed"
