#!/usr/bin/env bash
# lessonc encode/decode: sections round-trip, sections in the middle of a file
# decode by offset, bad arguments fail cleanly.
set -euo pipefail
LESSONC="$TUTOR_BIN_DIR/lessonc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A text of CR LF lines and a binary file larger than one 4096-byte block.
for i in $(seq 1 300); do printf 'Line %d: the same words again and again\r\n' "$i"; done >"$work/a.txt"
head -c 50000 /dev/urandom >"$work/b.bin"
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

# Usage errors and missing files.
set +e
"$LESSONC" decode >/dev/null 2>&1; [ $? -eq 2 ] || fail "decode without a file should be a usage error"
"$LESSONC" frobnicate >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown command should be a usage error"
"$LESSONC" decode "$work/nothing-here" >/dev/null 2>&1; [ $? -eq 1 ] || fail "missing file should fail with 1"
"$LESSONC" decode "$work/all.cod" --offset x >/dev/null 2>&1; [ $? -eq 1 ] || fail "bad offset should fail"
set -e
echo ok
