#!/usr/bin/env bash
# The .deb: of the platform's architecture, depending on the C library,
# with every program and its page; installed with dpkg into a scratch root
# of its own (a copy on this machine stays as it is), every program run
# from there on its sample (under the platform's emulator, where it has
# one), its documentation there (the user's README, which the pages name),
# and removed again without a file left.
#
#   deb.sh DEB ARCHITECTURE SCRATCH [EMULATOR...]
. "$(dirname "$0")/lib.sh"
deb=$1 architecture=$2 root=$3
shift 3
need dpkg dpkg dpkg-deb dpkg
package_file "$deb"

got=$(dpkg-deb -f "$deb" Architecture)
[ "$got" = "$architecture" ] || fail "$deb: Architecture $got, not $architecture"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "$deb depends on no libc6"
listing=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for name in $PROGRAMS; do
  for file in "./usr/bin/$name" "./usr/share/man/man1/$name.1.gz"; do
    grep -qx -- "$file" <<<"$listing" || fail "$deb holds no $file"
  done
done

package=$(dpkg-deb -f "$deb" Package)
fresh "$root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# A package of another architecture is one of the root's foreign ones.
if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
  dpkg --root="$root" --add-architecture "$architecture"
fi
dpkg --root="$root" --force-depends -i "$deb"
run_samples "$root/usr/bin" "" lf "$@"
doc=$root/usr/share/doc/$package
for file in README copyright changelog.gz; do
  [ -f "$doc/$file" ] || fail "no $file in /usr/share/doc/$package"
done
grep -q '^Upstream-Contact: .*<.*@.*>' "$doc/copyright" ||
  fail "copyright has no Upstream-Contact with an address"
# The user's README: every program named, every file it names under /usr
# installed, and it is the file the manual pages send the reader to.
for name in $PROGRAMS; do
  grep -qw -- "$name" "$doc/README" || fail "the README does not name $name"
done
for path in $(grep -o '/usr/[^ ,;)]*' "$doc/README" | sed 's/[.:]$//' | sort -u); do
  [ -e "$root$path" ] || fail "the README names $path, which the package does not install"
done
in_page=".I /usr/share/doc/${package//-/\\-}/README"
for name in $PROGRAMS; do
  gzip -dc "$root/usr/share/man/man1/$name.1.gz" | grep -qxF -- "$in_page" ||
    fail "the page of $name does not send the reader to /usr/share/doc/$package/README"
done
dpkg --root="$root" -r "$package"
empty_of_files "$root/usr" "dpkg -r"
rm -rf "$root"
echo "$deb: installed, run and removed"
