#!/usr/bin/env bash
# A tarball of static programs ships what links them anew (relink/: each
# program's object files, the project's archives, link.sh): unpacked, and
# link.sh run with the build's tools, every program is the same bytes as
# its namesake in bin/ and gives its sample under the platform's emulator.
# BUILT-WITH.txt names the version of glibc linked in and the Debian
# package of each library.
#
#   relink.sh TARBALL SCRATCH [EMULATOR...]
. "$(dirname "$0")/lib.sh"
tgz=$1 dir=$2
shift 2
need tar tar
package_file "$tgz"
top=$(basename "$tgz" .tar.gz)
fresh "$dir"
tar -xzf "$tgz" -C "$dir"
[ -f "$dir/$top/relink/link.sh" ] || fail "$tgz has no $top/relink/link.sh"
grep -q '^libc\.a: GNU C Library .* version [0-9.]*$' "$dir/$top/BUILT-WITH.txt" ||
  fail "$tgz: BUILT-WITH.txt names no version of glibc: $(cat "$dir/$top/BUILT-WITH.txt")"
if grep -q '^  /' "$dir/$top/BUILT-WITH.txt"; then
  fail "$tgz: BUILT-WITH.txt names a library by its path alone, not its package: $(cat "$dir/$top/BUILT-WITH.txt")"
fi
(cd "$dir" && sh "$top/relink/link.sh" relinked) >"$dir/link.log" 2>&1 || fail "relink/link.sh failed: $(cat "$dir/link.log")"
for name in $PROGRAMS; do
  cmp "$dir/$top/bin/$name" "$dir/relinked/$name" || fail "$name linked anew is not the program of $tgz"
done
run_samples "$dir/relinked" "" lf "$@"
rm -rf "$dir"
echo "$tgz: every program linked anew from relink/, the same bytes"
