#!/usr/bin/env bash
# lessonc check, unpack and try on the sample course: unpacked sources build the
# same data files byte for byte, every class checks clean, bad input fails with
# a message and never a crash, and `try` runs a lesson in the headless tutor.
set -euo pipefail
LESSONC="$TUTOR_BIN_DIR/lessonc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for c in 5 6 7 8 9; do
  "$LESSONC" check --lang en "$TUTOR_SOURCE_DIR/course/$c" >/dev/null 2>&1 || fail "class $c does not check clean"
  "$LESSONC" unpack "$TUTOR_BIN_DIR/${c}00.ovl" "$TUTOR_BIN_DIR/${c}00.cod" "$work/src$c" 2>"$work/unpack.err" ||
    fail "unpack of class $c: $(cat "$work/unpack.err")"
  grep -q warning "$work/unpack.err" && fail "unpack of class $c warns: $(cat "$work/unpack.err")"
  grep -q '{lesson-01}' "$work/src$c/menu.txt" || fail "class $c: no lesson names in the unpacked menu"
  mkdir -p "$work/out$c"
  "$LESSONC" build --class "$c" -o "$work/out$c" "$work/src$c/menu.txt" "$work/src$c" ||
    fail "build of unpacked class $c"
  cmp "$work/out$c/${c}00.ovl" "$TUTOR_BIN_DIR/${c}00.ovl" || fail "class $c menu file differs"
  cmp "$work/out$c/${c}00.cod" "$TUTOR_BIN_DIR/${c}00.cod" || fail "class $c lesson file differs"
done

# A problem is reported with file and line, in either language, status 1.
mkdir -p "$work/bad"
printf '@H\nУрок\n@Q\nВопрос\n+да\n#\n@T\nСтраница текста для проверки\n#\n' >"$work/bad/q.les"
set +e
out=$("$LESSONC" check --lang en "$work/bad/q.les" 2>/dev/null); st=$?
[ $st -eq 1 ] || fail "check of a bad lesson: status $st"
printf '%s\n' "$out" | grep -q 'q.les:3: error: no "\$" line before the directive on line 7' || fail "message: $out"
out=$("$LESSONC" check --lang ru "$work/bad/q.les" 2>/dev/null)
printf '%s\n' "$out" | grep -q 'q.les:3: ошибка: нет строки «\$»' || fail "Russian message: $out"
out=$(LANG=ru_RU.UTF-8 LESSONC_LANG= "$LESSONC" check "$work/bad/q.les" 2>/dev/null)
printf '%s\n' "$out" | grep -q 'ошибка' || fail "LANG=ru gives Russian: $out"

# check's own help, its summary with the plural forms, the whole course at once,
# and control characters of a source never reaching the terminal raw.
out=$("$LESSONC" check --help); st=$?
[ $st -eq 0 ] || fail "check --help: status $st"
printf '%s\n' "$out" | grep -q '^Usage: lessonc check' || fail "check --help: $out"
LESSONC_LANG=ru "$LESSONC" check -h | grep -q '^Использование: lessonc check' || fail "check -h in Russian"
"$LESSONC" check --frobnicate "$work/bad" >/dev/null 2>"$work/err"; st=$?
[ $st -eq 2 ] && grep -q 'unknown option "--frobnicate"' "$work/err" || fail "check --frobnicate: $st $(cat "$work/err")"
printf '@H\nУрок\n@T\nСтраница текста для проверки\n#\n' >"$work/one.les"
"$LESSONC" check --lang en "$work/one.les" 2>&1 >/dev/null | grep -qx 'clean (1 lesson checked)' || fail "singular summary"
"$LESSONC" check --lang en "$TUTOR_SOURCE_DIR"/course/[5-9] >/dev/null 2>"$work/err"; st=$?
[ $st -eq 0 ] || fail "the whole course: status $st $(cat "$work/err")"
printf '@H\nУрок\n@X\033]0;owned\007\n@T\nСтраница текста для проверки\n#\n[M0]\n' >"$work/esc.les"
printf '[M0]\nКурс.\n$.\nУрок.{esc\033]0;owned\007}\n#\n' >"$work/escmenu.txt"
"$LESSONC" check --lang en "$work/escmenu.txt" "$work/esc.les" >"$work/out" 2>&1
grep -q 'no lesson named "esc\\x1B\]0;owned\\x07"' "$work/out" || fail "escaped name: $(cat -v "$work/out")"
LC_ALL=C grep -q $'[\x01-\x08\x0B-\x1F\x7F]' "$work/out" && fail "raw control bytes in the report: $(cat -v "$work/out")"

# build refuses the broken lesson and writes nothing.
printf '[M0]\nКурс.\n$.\nУрок.{q}\n#\n' >"$work/bad/menu.txt"
"$LESSONC" build --class 6 -o "$work/bad" "$work/bad/menu.txt" "$work/bad/q.les" >/dev/null 2>&1
[ $? -eq 1 ] || fail "build of a broken lesson should fail"
[ ! -e "$work/bad/600.ovl" ] || fail "a refused build wrote its files"

# Bad input: clear message, status 1 or 2, never a signal.
head -c 3000 /dev/urandom >"$work/random.bin"
: >"$work/empty.bin"
for args in "check $work/nothing.les" "unpack $work/random.bin $work/random.bin $work/u1" \
            "unpack $work/empty.bin $work/empty.bin $work/u2" "unpack $work/nothing $work/nothing $work/u3" \
            "unpack" "try" "try $work/nothing.les" "try $work/bad/q.les" "check --lang xx $work/bad"; do
  # shellcheck disable=SC2086
  "$LESSONC" $args >/dev/null 2>"$work/err"; st=$?
  { [ $st -eq 1 ] || [ $st -eq 2 ]; } || fail "lessonc $args: status $st"
  [ -s "$work/err" ] || fail "lessonc $args: no message"
done
"$LESSONC" unpack "$TUTOR_BIN_DIR/500.ovl" "$TUTOR_BIN_DIR/500.cod" "$work/src5" >/dev/null 2>&1
[ $? -eq 1 ] || fail "unpack over existing sources should refuse"
set -e

# try --from-start: the tutor starts the full way (title, name, class), the
# lesson opens (its title on the top row), Esc gives up, the key script then
# runs out (status 3). tests/e2e/try_preview_test.sh has the lesson at once.
cat >"$work/keys.txt" <<'KEYS'
wait:500 Space
Shift+"и" "ванов" Enter
Shift+"п" "етя" Enter
Enter
Enter
Esc
Enter
Esc
KEYS
set +e
"$LESSONC" try "$TUTOR_SOURCE_DIR/course/5/01-bezudarnye.les" --from-start --headless "$work/keys.txt" \
  --snapshots "$work/snaps" 2>"$work/try.err"; st=$?
set -e
[ $st -eq 3 ] || fail "try: status $st ($(cat "$work/try.err"))"
grep -q 'key script exhausted' "$work/try.err" || fail "try: $(cat "$work/try.err")"
grep -l 'Безударные гласные в корне слова' "$work"/snaps/*.txt >/dev/null || fail "try: the lesson title never showed"
grep -l 'Отказ' "$work"/snaps/*.txt >/dev/null || fail "try: no give-up dialog"
echo ok
