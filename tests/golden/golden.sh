#!/usr/bin/env bash
# The golden-screen test: every key script of scripts/ run headless against the
# frozen course of course/, each snapshot hashed and compared with screens.sha.
#
#   golden.sh check   BIN          run with the programs in BIN, compare with screens.sha
#   golden.sh update  BIN          run and write screens.sha anew (after a wanted change of a screen)
#   golden.sh record  BIN OUT      run and keep every snapshot in OUT
#   golden.sh compare BIN_A BIN_B  run with two builds and show the first screens
#                                  that differ side by side (e.g. a build of main against yours)
#
# The setup scripts (keyletters-*, keysigns-*) run first, in name order, in one
# folder; the key table they leave there is the one every tutor script runs with.
# Each tutor script runs in a fresh folder holding the course compiled by lessonc.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
EXPECTED=$HERE/screens.sha
SEED=7

usage() { sed -n '2,10p' "$0" >&2; exit 2; }

# record BIN OUT: every script's snapshots in OUT/NAME/, its exit status in OUT/NAME/status.
record() {
  local bin out=$2
  bin=$(cd "$1" && pwd)
  rm -rf "$out"
  mkdir -p "$out/.setup" "$out/.course"
  for cls in 5 6 7 8 9; do
    "$bin/lessonc" build --class "$cls" -o "$out/.course" "$HERE/course/$cls/menu.txt" "$HERE/course/$cls" \
      >/dev/null
  done
  local script name status
  for script in "$HERE"/scripts/keyletters-*.keys "$HERE"/scripts/keysigns-*.keys; do
    name=$(basename "$script" .keys)
    local prog=${name%%-*}
    status=0
    mkdir -p "$out/$name"
    (cd "$out/.setup" && "$bin/$prog" --headless "$script" --snapshots "$out/$name" --seed $SEED) \
      2>/dev/null || status=$?
    echo "$status" >"$out/$name/status"
  done
  for script in "$HERE"/scripts/tutor-*.keys; do
    name=$(basename "$script" .keys)
    local run=$out/.runs/$name
    mkdir -p "$run"
    ln -s "$bin/tutor" "$run/tutor"
    cp "$out/.course"/* "$out/.setup/russ_key.tab" "$run/"
    status=0
    (cd "$run" && ./tutor --headless "$script" --snapshots "$out/$name" --seed $SEED) 2>/dev/null || status=$?
    mkdir -p "$out/$name"
    echo "$status" >"$out/$name/status"
  done
  rm -rf "$out/.runs" "$out/.setup" "$out/.course"
}

# hashes OUT: one line per snapshot (its .bin and .txt together), per sound log and per exit status.
hashes() {
  local out=$1 dir name bin
  for dir in "$out"/*/; do
    name=$(basename "$dir")
    for bin in "$dir"*.bin; do
      [ -e "$bin" ] || continue
      echo "$name $(basename "$bin" .bin) $(cat "$bin" "${bin%.bin}.txt" | sha256sum | cut -c1-16)"
    done
    [ -e "$dir/events.log" ] && echo "$name events $(sha256sum <"$dir/events.log" | cut -c1-16)"
    echo "$name status $(cat "$dir/status")"
  done
}

# side OUT_A OUT_B NAME SNAP: the two screens of one snapshot, side by side.
side() {
  local a=$1/$3/$4.txt b=$2/$3/$4.txt
  echo "=== $3 snapshot $4: left ${5:-expected}, right ${6:-now}"
  diff -y -W 170 <(sed -n '1,27p' "$a" 2>/dev/null || echo "(none)") \
                 <(sed -n '1,27p' "$b" 2>/dev/null || echo "(none)") || true
  diff <(sed -n '28,52p' "$a" 2>/dev/null) <(sed -n '28,52p' "$b" 2>/dev/null) >/dev/null ||
    echo "(the attributes differ too)"
}

cmd=${1:-}
case "$cmd" in
  check)
    [ $# -eq 2 ] || usage
    work=$(mktemp -d)
    record "$2" "$work/now"
    hashes "$work/now" >"$work/now.sha"
    if diff "$EXPECTED" "$work/now.sha" >"$work/diff"; then
      echo "golden screens: $(grep -vc ' status \| events ' "$EXPECTED") snapshots identical"
      rm -rf "$work"
      exit 0
    fi
    echo "golden screens differ (< expected, > now):" >&2
    head -40 "$work/diff" >&2
    first=$(grep '^>' "$work/diff" | grep -v ' status \| events ' | head -1 | cut -c3-)
    if [ -n "$first" ]; then
      set -- $first
      echo "the first differing screen as it is now ($1 $2):" >&2
      sed -n '1,27p' "$work/now/$1/$2.txt" >&2
    fi
    echo "snapshots kept in $work/now; to see them beside the expected ones," >&2
    echo "build the last good commit and run: $0 compare GOOD_BIN BIN" >&2
    exit 1
    ;;
  update)
    [ $# -eq 2 ] || usage
    work=$(mktemp -d)
    record "$2" "$work/now"
    hashes "$work/now" >"$EXPECTED"
    rm -rf "$work"
    echo "wrote $EXPECTED ($(grep -vc ' status \| events ' "$EXPECTED") snapshots)"
    ;;
  record)
    [ $# -eq 3 ] || usage
    record "$2" "$3"
    ;;
  compare)
    [ $# -eq 3 ] || usage
    work=$(mktemp -d)
    record "$2" "$work/a"
    record "$3" "$work/b"
    hashes "$work/a" >"$work/a.sha"
    hashes "$work/b" >"$work/b.sha"
    if diff -q "$work/a.sha" "$work/b.sha" >/dev/null; then
      echo "the two builds give the same screens"
      rm -rf "$work"
      exit 0
    fi
    shown=0
    while read -r name snap _; do
      [ "$snap" = status ] || [ "$snap" = events ] && continue
      side "$work/a" "$work/b" "$name" "$snap" "$2" "$3"
      shown=$((shown + 1))
      [ $shown -ge 3 ] && break
    done < <(diff "$work/a.sha" "$work/b.sha" | grep '^>' | cut -c3- | awk '!seen[$1]++')
    echo "all snapshots in $work/a and $work/b"
    exit 1
    ;;
  *) usage ;;
esac
