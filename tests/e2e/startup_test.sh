#!/usr/bin/env bash
# The front ends' libraries are loaded only when their front end is used: a
# headless run, --help and a run without a display never map SDL2 (nor what it
# pulls in) or ncursesw and its terminfo library, and the programs are linked
# against neither; without ncursesw a headless run still works and the terminal
# front end says what is missing. (terminal_test.sh runs the terminal front end,
# which loads ncursesw.)
set -u
BIN=${TUTOR_BIN_DIR:?TUTOR_BIN_DIR must name the folder of the programs}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for prog in tutor keyletters keysigns; do
  [ -x "$BIN/$prog" ] || continue
  if ldd "$BIN/$prog" | grep -qi sdl; then fail "$prog is linked against SDL2"; fi
  if ldd "$BIN/$prog" | grep -qi 'ncurses\|tinfo'; then fail "$prog is linked against ncursesw"; fi
done

printf 'Space\n' >"$WORK/keys"
loaded() {  # loaded NAME COMMAND...: the libraries the run opened
  local name=$1
  shift
  (cd "$WORK" && LD_DEBUG=libs "$@" >/dev/null 2>"$WORK/$name.libs" </dev/null) || true
  grep -o 'calling init: [^ ]*' "$WORK/$name.libs" | sed 's/calling init: //' | sort -u >"$WORK/$name.list"
}
check() {  # check NAME: nothing of SDL2 or ncursesw among them
  [ -s "$WORK/$1.list" ] || { fail "$1: LD_DEBUG gave no list"; return; }
  if grep -qi 'sdl\|libX11\|wayland\|pulse\|asound' "$WORK/$1.list"; then
    fail "$1 loaded the window's libraries:"
    cat "$WORK/$1.list"
  fi
  if grep -qi 'ncurses\|tinfo' "$WORK/$1.list"; then
    fail "$1 loaded the terminal's libraries:"
    cat "$WORK/$1.list"
  fi
}
loaded headless "$BIN/tutor" --headless "$WORK/keys"
check headless
loaded help "$BIN/tutor" --help
check help
loaded keyletters "$BIN/keyletters" --headless "$WORK/keys"
check keyletters
loaded no-display env -u DISPLAY -u WAYLAND_DISPLAY "$BIN/tutor" --headless "$WORK/keys"
check no-display

# Without ncursesw (hidden behind an empty file in a mount namespace of its own,
# where the machine allows one): the terminal front end says what is missing
# and the program stops with status 2; a headless run goes on as ever.
lib=$(ldconfig -p | awk '/libncursesw\.so\.6 /{print $NF; exit}')
if [ -n "$lib" ] && command -v script >/dev/null && unshare -m true 2>/dev/null; then
  without() {  # without COMMAND: runs it in a terminal, ncursesw hidden
    unshare -m sh -c 'mount --bind /dev/null "$1" && cd "$2" && shift 2 &&
      script -qec "$*" /dev/null' sh "$lib" "$WORK" "$@" </dev/null 2>&1
  }
  out=$(without env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm "$BIN/tutor" --terminal)
  rc=$?
  case "$out" in *"tutor: ncursesw is not installed"*) ;; *) fail "no ncursesw: $out" ;; esac
  [ "$rc" -eq 2 ] || fail "no ncursesw: exit status $rc, not 2"
  out=$(without "$BIN/tutor" --headless "$WORK/keys")
  rc=$?
  [ "$rc" -eq 3 ] || fail "no ncursesw, headless: exit status $rc, not 3 ($out)"
else
  echo "startup: no mount namespace here; the run without ncursesw is not tried"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "startup: no window or terminal libraries outside their front ends"
