#!/usr/bin/env bash
# Checks a built package: lintian reports no error, and the package holds
# exactly the files of package-files.txt (a file added or lost is a change to
# look at: update the list when it is meant).
#   packaging/check_package.sh DEB
set -euo pipefail
deb=${1:?usage: check_package.sh DEB}
here=$(dirname "$0")
lintian --fail-on error --tag-display-limit 0 "$deb"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$deb.files"
if ! diff -u "$here/package-files.txt" "$deb.files"; then
  echo "FAIL: the package's files differ from packaging/package-files.txt" >&2
  exit 1
fi
# Depends come from the shared libraries, and SDL2 and ncursesw, which the window
# and the terminal front end load when they start.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2 libncursesw6 libstdc++6; do
  case "$depends" in *"$lib"*) ;; *) echo "FAIL: Depends lacks $lib: $depends" >&2; exit 1 ;; esac
done
echo "package checked: $(wc -l <"$deb.files") files; Depends: $depends"
