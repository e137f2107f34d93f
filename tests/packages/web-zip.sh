#!/usr/bin/env bash
# The web package: the site under one folder named as the zip, with its
# page and its scripts, the site in one file (console-exercises.html),
# every program's module, its service worker and manifest, its README.txt,
# licence and notices.
#
#   web-zip.sh ZIP
. "$(dirname "$0")/lib.sh"
zip=$1
package_file "$zip"
top=$(basename "$zip" .zip)
listed=$("${CMAKE:-cmake}" -E tar tf "$zip")
files="index.html console-exercises.html page.js terminal.js run.js vendor/xterm/xterm.css service-worker.js manifest.json README.txt LICENSE NOTICES.txt"
for name in $PROGRAMS; do files="$files programs/$name.wasm"; done
for file in $files; do
  grep -qx -- "$top/$file" <<<"$listed" || fail "$zip has no $top/$file"
done
echo "$zip: the site in $top/"
