#!/usr/bin/env bash
# The Windows zip: every program as NAME.exe with its version resource (the
# licence's copyright line in it) and nothing else that is a program,
# README.txt, the licence and the notices with CR LF line ends throughout,
# citing no Linux path; unpacked, every program run on its
# sample under wine, its answers ended with CR LF as a console gives them.
# The wine server is the tests' own (the wine fixture).
#
#   zip.sh ZIP SCRATCH WINE...
. "$(dirname "$0")/lib.sh"
zip=$1 dir=$2
shift 2
need strings binutils
package_file "$zip"
fresh "$dir"
(cd "$dir" && "${CMAKE:-cmake}" -E tar xf "$zip")
exes=$(cd "$dir" && find . -name '*.exe' -printf '%f\n' | sort | tr '\n' ' ')
expected=$(for name in $PROGRAMS; do echo "$name.exe"; done | sort | tr '\n' ' ')
[ "$exes" = "$expected" ] || fail "$zip holds: $exes, not $expected"
for file in README.txt LICENSE.txt NOTICES-GCC.txt NOTICES-MINGW-W64.txt; do
  found=$(find "$dir" -name "$file")
  [ -n "$found" ] || fail "$zip has no $file"
  if grep -q $'[^\r]$' "$found" || grep -q '^$' "$found"; then
    fail "$zip: $file has a line without CR LF"
  fi
done
# What a Windows user reads names no file of a Linux system.
linux_paths=$(grep -n -E '(^|[^[:alnum:]])/(usr|etc|opt|var|home)/' $(find "$dir" -name '*.txt') || true)
[ -z "$linux_paths" ] || fail "$zip: a text cites a Linux path: $linux_paths"
copyright=$(grep -m1 '^Copyright (c) [0-9]' "$(find "$dir" -name LICENSE.txt)" | tr -d '\r')
[ -n "$copyright" ] || fail "$zip: LICENSE.txt has no line 'Copyright (c) YEAR AUTHOR'"
bin=$(dirname "$(find "$dir" -name "${PROGRAMS%% *}.exe")")
for name in $PROGRAMS; do
  [ -f "$bin/$name.exe" ] || fail "$zip: $name.exe is not beside the other programs"
  strings -el "$bin/$name.exe" | grep -qx "$name.exe" || fail "$zip: $name.exe has no version resource"
  strings -el "$bin/$name.exe" | grep -qxF "$copyright" ||
    fail "$zip: $name.exe's version resource has not the copyright line '$copyright'"
done
run_samples "$bin" .exe crlf "$@"
rm -rf "$dir"
echo "$zip: unpacked and run"
