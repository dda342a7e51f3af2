#!/usr/bin/env bash
# Command-line manners of every program: --help (English, or Russian under a
# Russian locale) and --version with status 0, an unknown option or command
# named on standard error with status 2; lessonc's subcommands answer --help.
set -uo pipefail
BIN=${TUTOR_BIN_DIR:?TUTOR_BIN_DIR must name the folder of the programs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run EXPECTED-STATUS COMMAND...: stdout in $work/out, stderr in $work/err.
run() {
  local want=$1 st=0
  shift
  "$@" >"$work/out" 2>"$work/err" || st=$?
  [ "$st" -eq "$want" ] || fail "$*: status $st, expected $want ($(head -c 300 "$work/err"))"
}
has() { grep -q -- "$2" "$work/$1" || fail "$3: $1 lacks '$2': $(head -c 300 "$work/$1")"; }

programs=(tutor keyletters keysigns lessonc)
[ -x "$BIN/tutor-report" ] && programs+=(tutor-report)
version=$(sed -n 's/^project(russtutor VERSION \([0-9.]*\).*/\1/p' "${TUTOR_SOURCE_DIR:?}/CMakeLists.txt")

for p in "${programs[@]}"; do
  run 0 env -u LC_ALL -u LC_MESSAGES LANG=C "$BIN/$p" --help
  has out "Usage: " "$p --help"
  [ -s "$work/err" ] && fail "$p --help wrote to standard error"
  run 0 env -u LC_MESSAGES LC_ALL=ru_RU.UTF-8 "$BIN/$p" --help
  has out "Запуск: " "$p --help in Russian"
  run 0 "$BIN/$p" --version
  [ "$(cat "$work/out")" = "$p $version" ] || fail "$p --version: $(cat "$work/out")"
  run 2 env LC_ALL=C "$BIN/$p" --no-such-option
  has err "no-such-option" "$p with an unknown option"
  run 2 env LC_ALL=ru_RU.UTF-8 "$BIN/$p" --no-such-option
  has err "неизвестн" "$p with an unknown option in Russian"
done

# The programs that need a value say so.
run 2 "$BIN/tutor" --data
has err "--data needs a value" "tutor --data"
printf 'Enter\n' >"$work/keys"
run 2 "$BIN/tutor" --lesson 500.cod:x --headless "$work/keys"
has err "--lesson takes a course file and a byte offset" "tutor --lesson 500.cod:x"
run 2 "$BIN/tutor" --pictures --headless /dev/null
has err "--pictures works only with --snapshots" "tutor --pictures"

# lessonc: an unknown command is named; every command answers --help in both languages.
run 2 env LC_ALL=C "$BIN/lessonc" frobnicate
has err "unknown command 'frobnicate'" "lessonc frobnicate"
run 2 "$BIN/lessonc"
has err "Usage: lessonc COMMAND" "lessonc alone"
for c in build try preview unpack encode decode check; do
  run 0 env LC_ALL=C LESSONC_LANG= "$BIN/lessonc" "$c" --help
  has out "lessonc $c" "lessonc $c --help"
  run 0 env LC_ALL=ru_RU.UTF-8 LESSONC_LANG= "$BIN/lessonc" "$c" --help
  grep -q -e "ключ" -e "раздел" -e "файл" -e "урок" -e "Использование" "$work/out" || fail "lessonc $c --help in Russian: $(head -c 200 "$work/out")"
done
# A subcommand's --help is its own, not the whole list.
run 0 env LC_ALL=C "$BIN/lessonc" encode --help
grep -q "lessonc decode" "$work/out" && fail "lessonc encode --help shows other commands"
# A wrong subcommand line shows that subcommand's usage.
run 2 env LC_ALL=C "$BIN/lessonc" encode onlyone
has err "lessonc encode IN OUT" "lessonc encode with one file"

[ "$failures" -eq 0 ] || exit 1
echo "command-line manners: ${#programs[@]} programs checked"
