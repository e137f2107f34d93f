#!/usr/bin/env bash
# An RPM installed into a scratch root with a database of its own, every
# program run from there on its sample under the platform's emulator, every
# page there compressed, and erased again without a file left.
#
#   rpm.sh RPM SCRATCH [EMULATOR...]
. "$(dirname "$0")/lib.sh"
rpmfile=$1 root=$2
shift 2
need rpm rpm
package_file "$rpmfile"
package=$(rpm -qp --queryformat '%{NAME}' "$rpmfile")
fresh "$root"
db=(--root "$root" --dbpath "$root/var/lib/rpm")
rpm "${db[@]}" --initdb
rpm "${db[@]}" --ignorearch --nodeps -i "$rpmfile"
run_samples "$root/usr/bin" "" lf "$@"
for name in $PROGRAMS; do
  [ -f "$root/usr/share/man/man1/$name.1.gz" ] || fail "$rpmfile installs no /usr/share/man/man1/$name.1.gz"
done
rpm "${db[@]}" -e "$package"
empty_of_files "$root/usr" "rpm -e"
rm -rf "$root"
echo "$rpmfile: installed, run and erased"
