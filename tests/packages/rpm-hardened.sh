#!/usr/bin/env bash
# The programs of the RPM hardened as Fedora's flags make them, and nothing
# of the project's after those: hardening-check passes on each (PIE, stack
# protector, full RELRO, immediate binding; Fortify where it finds only
# unprotected functions, no call whose size the compiler sees); and the
# compiler's options that the debuginfo package records for each program
# (-grecord-gcc-switches) are -O2 as the last -O, -fstack-protector-strong,
# -fstack-clash-protection, and -fcf-protection on x86. Control-flow
# protection is checked there, not by hardening-check: Debian's C library,
# whose start files go into the programs, is built without it, so the
# linker leaves its mark out of the programs.
#
#   rpm-hardened.sh RPM DEBUGINFO_RPM SCRATCH
. "$(dirname "$0")/lib.sh"
rpmfile=$1 debuginfo=$2 dir=$3
need rpm2cpio rpm cpio cpio hardening-check devscripts readelf binutils
package_file "$rpmfile"
package_file "$debuginfo"
arch=$(rpm -qp --queryformat '%{ARCH}' "$rpmfile")
fresh "$dir"
(cd "$dir" && rpm2cpio "$rpmfile" | cpio -idm --quiet && rpm2cpio "$debuginfo" | cpio -idm --quiet)
for name in $PROGRAMS; do
  program=$dir/usr/bin/$name
  [ -f "$program" ] || fail "$rpmfile holds no /usr/bin/$name"
  out=$(hardening-check --nocfprotection --nofortify "$program") || fail "$out"
  out=$(hardening-check --nocfprotection "$program" | grep 'Fortify Source functions:') || true
  case $out in
    *": yes"* | *"only unprotected functions found"*) ;;
    *) fail "$program: $out" ;;
  esac
  debug=$(find "$dir/usr/lib/debug/usr/bin" -name "$name-*.debug")
  [ -n "$debug" ] || fail "$debuginfo holds no debug information of $name"
  producers=$(readelf --debug-dump=info "$debug" | grep DW_AT_producer | grep 'GNU C' | sed 's/.*: GNU/GNU/' | sort -u)
  [ -n "$producers" ] || fail "$debug records no compiler options"
  while read -r producer; do
    wanted=(-fstack-protector-strong -fstack-clash-protection)
    case $arch in x86_64 | i?86) wanted+=(-fcf-protection) ;; esac
    for option in "${wanted[@]}"; do
      [[ " $producer " == *" $option"[=\ ]* ]] || fail "$name compiled without $option: $producer"
    done
    last_o=$(grep -o -- ' -O[0-9sgz]*' <<<"$producer" | tail -n 1)
    [ "$last_o" = " -O2" ] || fail "$name compiled with${last_o:- no -O} last, not -O2: $producer"
  done <<<"$producers"
done
rm -rf "$dir"
echo "$rpmfile: every program hardened, compiled with Fedora's flags"
