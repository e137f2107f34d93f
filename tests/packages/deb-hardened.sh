#!/usr/bin/env bash
# The programs of the .deb, as it installs them, hardened: hardening-check
# passes on each but for control-flow protection, which Debian 12's
# toolchain does not give, and Fortify where it finds only unprotected
# functions (no call whose size the compiler sees); and no .comment
# section.
#
#   deb-hardened.sh DEB SCRATCH
. "$(dirname "$0")/lib.sh"
deb=$1 root=$2
need dpkg-deb dpkg hardening-check devscripts readelf binutils
package_file "$deb"
fresh "$root"
dpkg-deb -x "$deb" "$root"
for name in $PROGRAMS; do
  program=$root/usr/bin/$name
  [ -f "$program" ] || fail "$deb holds no /usr/bin/$name"
  out=$(hardening-check --nocfprotection --nofortify "$program") || fail "$out"
  out=$(hardening-check --nocfprotection "$program" | grep 'Fortify Source functions:') || true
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
