#!/usr/bin/env bash
# The programs of the .deb, as it installs them, hardened: hardening-check
# passes on each, but for Fortify where it finds only unprotected
# functions (no call whose size the compiler sees), and for control-flow
# protection where the C library's start files (Scrt1.o, crti.o, crtn.o)
# are not marked for it, as Debian 12's are not: the programs' own code is
# compiled -fcf-protection (Lint.deb-flags), but the linker marks a program
# only if every object in it is. And no .comment section.
#
#   deb-hardened.sh DEB SCRATCH COMPILER
. "$(dirname "$0")/lib.sh"
deb=$1 root=$2 compiler=$3
need dpkg-deb dpkg hardening-check devscripts readelf binutils
package_file "$deb"
# Control-flow protection, if every start file of the C library has it.
cf_protection=
for file in Scrt1.o crti.o crtn.o; do
  path=$("$compiler" -print-file-name=$file)
  [ -f "$path" ] || fail "$compiler has no $file"
  if ! readelf -n "$path" | grep -q 'x86 feature: IBT, SHSTK'; then
    cf_protection=--nocfprotection
    echo "$path is not marked IBT, SHSTK: no control-flow protection asked of the programs"
  fi
done
fresh "$root"
dpkg-deb -x "$deb" "$root"
for name in $PROGRAMS; do
  program=$root/usr/bin/$name
  [ -f "$program" ] || fail "$deb holds no /usr/bin/$name"
  out=$(hardening-check $cf_protection --nofortify "$program") || fail "$out"
  out=$(hardening-check $cf_protection "$program" | grep 'Fortify Source functions:') || true
  case $out in
    *": yes"* | *"only unprotected functions found"*) ;;
    *) fail "$program: $out" ;;
  esac
  if readelf -S "$program" | grep -q '\.comment'; then
    fail "$program has a .comment section"
  fi
done
rm -rf "$root"
echo "$deb: every program hardened"
