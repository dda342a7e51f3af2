#!/usr/bin/env bash
# The same key script, seed and data give the same snapshots and sound events,
# byte for byte; another seed shuffles the letter-entry lines differently.
set -euo pipefail
BIN=${TUTOR_BIN_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/keys.txt" <<'KEYS'
wait:300 Space
"Иванов" Enter
Shift+"п" "етя" Enter
Enter
Enter
Enter
Enter
"и" Enter
"о" Enter
"е" Enter
Left
KEYS

run() {  # seed, output folder
  local status=0
  "$BIN/tutor" --headless "$work/keys.txt" --snapshots "$2" --seed "$1" 2>"$work/err" || status=$?
  if [ "$status" -ne 3 ] || ! grep -q "key script exhausted" "$work/err"; then
    echo "tutor ended with status $status: $(cat "$work/err")" >&2
    exit 1
  fi
}

run 5 "$work/a"
run 5 "$work/b"
run 6 "$work/c"

count=$(ls "$work/a"/*.bin | wc -l)
[ "$count" -ge 8 ] || { echo "only $count snapshots" >&2; exit 1; }
diff -r "$work/a" "$work/b" >/dev/null || { echo "two runs with seed 5 differ" >&2; exit 1; }
# The letter-entry page is shuffled: some snapshot of seed 6 differs from seed 5.
if diff -r "$work/a" "$work/c" >/dev/null; then
  echo "seeds 5 and 6 gave the same screens" >&2
  exit 1
fi
echo "deterministic: $count snapshots identical for one seed; another seed differs"
