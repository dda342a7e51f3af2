#!/usr/bin/env bash
# The front ends' libraries are loaded only when their front end is used: a
# headless run, --help and a run without a display never map SDL2 (nor what it
# pulls in) or ncursesw and its terminfo library, and the programs are linked
# against neither. (terminal_test.sh runs the terminal front end, which loads
# ncursesw.)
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

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "startup: no window or terminal libraries outside their front ends"
