#!/usr/bin/env bash
# The RPM that rpmbuild built from the source release: named for its source
# RPM (SOURCE_RPM, or - where the build makes none), not relocatable, with no Group, the licence
# marked %license; installed into a scratch root with a database of its
# own, every program run from there on its sample under the platform's
# emulator, every page there compressed, and erased again without a file
# left.
#
#   rpm.sh RPM SOURCE_RPM SCRATCH [EMULATOR...]
. "$(dirname "$0")/lib.sh"
rpmfile=$1 srpm=$2 root=$3
shift 3
need rpm rpm
package_file "$rpmfile"
query() { rpm -qp --queryformat "$1" "$rpmfile"; }
package=$(query '%{NAME}')
source_rpm=$(query '%{SOURCERPM}')
[ "$source_rpm" = "$package-$(query '%{VERSION}-%{RELEASE}').src.rpm" ] ||
  fail "$rpmfile names its source RPM $source_rpm"
if [ "$srpm" != - ]; then
  [ "$(basename "$srpm")" = "$source_rpm" ] || fail "$rpmfile names its source RPM $source_rpm, not $srpm"
  package_file "$srpm"
  [ "$(rpm -qp --queryformat '%{SOURCERPM}' "$srpm")" = "(none)" ] || fail "$srpm is no source RPM"
fi
[ "$(query '%{PREFIXES}')" = "(none)" ] || fail "$rpmfile is relocatable: Prefix: $(query '[%{PREFIXES} ]')"
[ "$(query '%{GROUP}')" = "Unspecified" ] || fail "$rpmfile sets the deprecated Group: $(query '%{GROUP}')"
licence=$(rpm -qpL "$rpmfile")
[ "$licence" = "/usr/share/licenses/$package/LICENSE" ] ||
  fail "$rpmfile marks as its licence \"$licence\", not /usr/share/licenses/$package/LICENSE"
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
