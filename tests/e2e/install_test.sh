#!/usr/bin/env bash
# The installation: `cmake --install` into a temporary prefix, then the
# installed tutor run headless from another folder, once finding the installed
# course and key table by itself and once with --data; the manual pages, the
# desktop entries and the AppStream metainfo checked with their tools.
set -euo pipefail
BIN=${TUTOR_BIN_DIR:?TUTOR_BIN_DIR must name the folder of the programs}
BUILD=$(dirname "$BIN")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$work/prefix

cmake --install "$BUILD" --prefix "$prefix" >/dev/null

for f in bin/tutor bin/keyletters bin/keysigns bin/lessonc share/russtutor/russ_key.tab \
         share/russtutor/500.ovl share/russtutor/900.cod \
         share/man/man1/tutor.1.gz share/man/ru/man1/tutor.1.gz \
         share/applications/org.russtutor.Tutor.desktop \
         share/icons/hicolor/48x48/apps/org.russtutor.Tutor.png \
         share/metainfo/org.russtutor.Tutor.metainfo.xml; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
if [ -e "$BIN/tutor-report" ]; then  # built when its folder is in the tree
  [ -x "$prefix/bin/tutor-report" ] || fail "tutor-report is built but not installed"
fi

# The keys from the title screen to the root menu of class 7.
cat >"$work/keys" <<'KEYS'
wait:500 Space
Shift+"и" "ванов" Enter
Shift+"п" "етя" Enter
Right Right
Enter
KEYS
# Run from a folder holding nothing of the tutor's, with a settings folder of its own.
mkdir -p "$work/elsewhere" "$work/config"
run() {
  rm -rf "$work/snaps"
  (cd "$work/elsewhere" && XDG_CONFIG_HOME=$work/config env -u TUTOR_DATA \
     "$prefix/bin/tutor" --headless "$work/keys" --snapshots "$work/snaps" --seed 1 "$@" \
     2>"$work/err") && status=0 || status=$?
  [ "$status" -eq 3 ] || fail "installed tutor $*: status $status, $(cat "$work/err")"
}
shows() { grep -q -- "$1" "$work/snaps"/*.txt; }

run
shows "Русский язык, 7 класс." || fail "the installed course's class 7 menu is not shown"

# With --data: a course of its own, built with the installed lessonc.
mkdir -p "$work/src" "$work/course"
printf '@H\nУрок\n@T\nСтраница урока своего курса\n#\n' >"$work/src/one.les"
printf '[M0]\nСвой курс седьмого класса.\n$.\nУрок.{one}\n#\n' >"$work/src/menu.txt"
"$prefix/bin/lessonc" build --class 7 -o "$work/course" "$work/src/menu.txt" "$work/src"
run --data "$work/course"
shows "Свой курс седьмого класса." || fail "--data does not give the course of that folder"
# The key table still comes from the installation: the folder holds none.
[ ! -e "$work/course/russ_key.tab" ] || fail "lessonc build wrote a key table"

# Manual pages render without a warning.
for page in "$prefix"/share/man/man1/*.1.gz; do
  out=$(zcat "$page" | groff -man -ww -z 2>&1) || fail "groff failed on $page"
  [ -z "$out" ] || fail "groff warns on $page: $out"
done
for page in "$prefix"/share/man/ru/man1/*.1.gz; do
  out=$(zcat "$page" | groff -k -Tutf8 -man -ww -z 2>&1) || fail "groff failed on $page"
  [ -z "$out" ] || fail "groff warns on $page: $out"
done
# Every installed program has its page in both languages.
for program in "$prefix"/bin/*; do
  name=$(basename "$program")
  [ -f "$prefix/share/man/man1/$name.1.gz" ] || fail "no manual page for $name"
  [ -f "$prefix/share/man/ru/man1/$name.1.gz" ] || fail "no Russian manual page for $name"
done

if command -v desktop-file-validate >/dev/null; then
  for entry in "$prefix"/share/applications/*.desktop; do
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $out"
    [ -z "$out" ] || fail "desktop-file-validate $entry: $out"
  done
else
  echo "desktop-file-validate is not installed: desktop entries not checked"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix"/share/metainfo/*.xml >"$work/as" 2>&1 ||
    fail "appstreamcli: $(cat "$work/as")"
else
  echo "appstreamcli is not installed: metainfo not checked"
fi
echo "install test passed"
