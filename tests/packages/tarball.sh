#!/usr/bin/env bash
# A tarball of static programs: one folder named as the tarball with the
# README, the licence, the news, the notices and BUILT-WITH.txt, every
# program's page in man/man1, every program in bin/ static (asking for no
# loader) and of the ELF type the build made (static-pie where the C
# library has it, Static.NAME checks); unpacked, every program run on its
# sample under the platform's emulator.
#
#   tarball.sh TARBALL BUILT_PROGRAMS SCRATCH [EMULATOR...]
. "$(dirname "$0")/lib.sh"
tgz=$1 built=$2 dir=$3
shift 3
need tar tar readelf binutils
package_file "$tgz"
top=$(basename "$tgz" .tar.gz)
fresh "$dir"
tar -xzf "$tgz" -C "$dir"
for file in README.txt LICENSE NEWS.md NOTICES-GCC.txt NOTICES-GLIBC.txt BUILT-WITH.txt; do
  [ -f "$dir/$top/$file" ] || fail "$tgz has no $top/$file"
done
for name in $PROGRAMS; do
  [ -f "$dir/$top/man/man1/$name.1" ] || fail "$tgz has no $top/man/man1/$name.1"
  program=$dir/$top/bin/$name
  [ -f "$program" ] || fail "$tgz has no $top/bin/$name"
  type=$(readelf -h "$built/$name" | awk '$1 == "Type:" { print $2 }')
  [ -n "$type" ] || fail "$built/$name is no ELF program"
  readelf -h "$program" | grep -q "Type: *$type " || fail "$tgz: bin/$name is not of type $type"
  if readelf -l "$program" | grep -q INTERP; then
    fail "$tgz: bin/$name asks for a loader"
  fi
done
run_samples "$dir/$top/bin" "" lf "$@"
rm -rf "$dir"
echo "$tgz: unpacked and run"
