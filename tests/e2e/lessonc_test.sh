#!/usr/bin/env bash
# lessonc encode/decode: sections round-trip, sections in the middle of a file
# decode by offset, bad arguments fail cleanly.
set -euo pipefail
LESSONC="$TUTOR_BIN_DIR/lessonc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A text of CR LF lines and a binary file larger than one 4096-byte block (and
# within the 32767 bytes a section may hold).
for i in $(seq 1 300); do printf 'Line %d: the same words again and again\r\n' "$i"; done >"$work/a.txt"
head -c 30000 /dev/urandom >"$work/b.bin"
: >"$work/empty"

for f in a.txt b.bin empty; do
  "$LESSONC" encode "$work/$f" "$work/$f.sec"
  "$LESSONC" decode "$work/$f.sec" >"$work/$f.out"
  cmp -s "$work/$f" "$work/$f.out" || fail "$f does not round-trip"
done

# The length field is little-endian and states the input size.
size=$(stat -c %s "$work/a.txt")
field=$(od -An -tu4 -N4 "$work/a.txt.sec" | tr -d ' ')
[ "$field" = "$size" ] || fail "length field $field, expected $size"

# Sections back to back: each decodes at its offset, whatever follows it.
cat "$work/a.txt.sec" "$work/b.bin.sec" "$work/a.txt.sec" >"$work/all.cod"
off=$(stat -c %s "$work/a.txt.sec")
"$LESSONC" decode "$work/all.cod" --offset "$off" | cmp -s - "$work/b.bin" || fail "middle section"
"$LESSONC" decode "$work/all.cod" --offset 0 | cmp -s - "$work/a.txt" || fail "first section"

# An offset at or past the end is an empty section.
total=$(stat -c %s "$work/all.cod")
[ -z "$("$LESSONC" decode "$work/all.cod" --offset "$total")" ] || fail "offset at the end"

# build: the menu's lesson references become the offsets of their sections.
mkdir -p "$work/src" "$work/out"
printf '@H\nПервый урок\n' >"$work/src/one.les"
printf '@H\nВторой урок\n' >"$work/src/two.les"
printf '[M0]\nКурс.\n$.\nПервый.{one}\nВторой.{two}\n#\n' >"$work/src/menu.txt"
"$LESSONC" build --class 7 -o "$work/out" "$work/src/menu.txt" "$work/src"
menu=$("$LESSONC" decode "$work/out/700.ovl" | iconv -f cp866 -t utf-8 | tr -d '\r')
second=$(printf '%s\n' "$menu" | sed -n 's/^Второй\.//p')
"$LESSONC" decode "$work/out/700.cod" --offset "$second" | iconv -f cp866 -t utf-8 | tr -d '\r' |
  grep -qx 'Второй урок' || fail "the second lesson is not at offset $second"

# A broken reference: file:line on standard error, status 1, nothing written.
printf '[M0]\nКурс.\n$.\nТретий.{three}\n#\n' >"$work/src/bad.txt"
set +e
msg=$("$LESSONC" build --class 8 -o "$work/out" "$work/src/bad.txt" "$work/src" 2>&1)
status=$?
set -e
[ $status -eq 1 ] || fail "bad menu: status $status"
printf '%s\n' "$msg" | grep -q 'bad.txt:4: error: no lesson named "three"' || fail "message: $msg"
[ ! -e "$work/out/800.ovl" ] || fail "a failed build wrote its files"

# Usage errors and missing files.
set +e
"$LESSONC" decode >/dev/null 2>&1; [ $? -eq 2 ] || fail "decode without a file should be a usage error"
"$LESSONC" frobnicate >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown command should be a usage error"
"$LESSONC" decode "$work/nothing-here" >/dev/null 2>&1; [ $? -eq 1 ] || fail "missing file should fail with 1"
"$LESSONC" decode "$work/all.cod" --offset x >/dev/null 2>&1; [ $? -eq 1 ] || fail "bad offset should fail"
set -e
echo ok
