#!/usr/bin/env bash
# The Windows installer run silently under wine, in the build's prefix
# (wine's menu builder off, so that nothing is written outside it): the
# files in Program Files, the Start-menu entry, every program run from
# there on its sample; then the uninstaller run silently, and nothing left
# of the folder, the entry or the registry keys. A folder left by an
# install that was killed is taken away first.
#
# The registry reaches the prefix's files when the wine server ends: the
# check ends it, and starts it again for the tests after it (the wine
# fixture, which ends it last). Nothing else may use the prefix meanwhile
# (the test runs alone).
#
#   installer.sh SETUP PREFIX WINE...
. "$(dirname "$0")/lib.sh"
setup=$1 prefix=$2
shift 2
package_file "$setup"
export WINEDLLOVERRIDES=winemenubuilder.exe=d
wine=("$@")
installed() {
  find "$prefix/drive_c" -maxdepth 1 -name 'Program Files*' -exec test -d '{}/console-exercises' ';' -print -quit
}
# Whether the uninstaller's copy of itself (~nsuN.tmp) still runs in this
# prefix.
uninstaller_runs() {
  local pid
  for pid in $(pgrep -f '~nsu[^ ]*\.tmp' || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix"; then
      return 0
    fi
  done
  return 1
}

"${wine[@]}" --start
folder=$(installed)
if [ -n "$folder" ]; then
  "${wine[@]}" "$folder/console-exercises/Uninstall.exe" /S "_?=C:\\$(basename "$folder")\\console-exercises" || true
  rm -rf "$folder/console-exercises"
fi
timeout 120 "${wine[@]}" "$setup" /S
folder=$(installed)
[ -n "$folder" ] || fail "$setup installed nothing into Program Files"
for file in README.txt LICENSE.txt Uninstall.exe; do
  [ -f "$folder/console-exercises/$file" ] || fail "$setup installed no $file"
done
find "$prefix/drive_c" -name 'Console exercises (command prompt).lnk' | grep -q . ||
  fail "$setup made no Start-menu entry"
run_samples "$folder/console-exercises/bin" .exe crlf "${wine[@]}"

"${wine[@]}" "$folder/console-exercises/Uninstall.exe" /S
# The uninstaller goes on from a copy of its own in a temporary folder,
# which takes the folder away before the Start-menu entry and the last
# registry key: wait for that copy to end, not only for the folder to go.
for _ in $(seq 300); do
  if [ ! -e "$folder/console-exercises" ] && ! uninstaller_runs; then
    break
  fi
  sleep 0.2
done
"${wine[@]}" --stop
left=$( (find "$prefix/drive_c" -iname '*console exercises*' -o -path '*/console-exercises*'
  grep -l -i 'console exercises\|console-exercises' "$prefix"/*.reg) 2>/dev/null || true)
"${wine[@]}" --start
[ -z "$left" ] || fail "left after the uninstall: $left"
echo "$setup: installed, run and uninstalled"
