#!/usr/bin/env bash
# SHA256SUMS (cmake/sha256sums.cmake) over the packages of a build folder:
# a line for each of them and no other, which sha256sum -c verifies in a
# folder where they are published together, and which fails there once a
# package is a byte apart.
#
#   sha256sums.sh SCRIPT BUILD PACKAGE VERSION SCRATCH
. "$(dirname "$0")/lib.sh"
script=$1 build=$2 package=$3 version=$4 dir=$5
need sha256sum coreutils
fresh "$dir/builds"
# The build folder alone, as one of the folders beside each other.
ln -s "$build" "$dir/builds/one"
"${CMAKE:-cmake}" -DOUTPUT="$dir/SHA256SUMS" -DBUILDS="$dir/builds" -DPACKAGE="$package" -DVERSION="$version" \
  -P "$script" >/dev/null
shopt -s nullglob
packages=$(cd "$build" && for file in "$package-$version"*.{tar.gz,rpm,zip,exe} "${package}_${version}_"*.deb; do
  echo "$file"
done | LC_ALL=C sort)
[ -n "$packages" ] || fail "no package in $build: make them first (cpack, or the workflow's package step)"
listed=$(awk '{ print $2 }' "$dir/SHA256SUMS")
[ "$listed" = "$packages" ] || fail "SHA256SUMS lists
$listed
and not the packages of $build:
$packages"
mkdir "$dir/published"
for name in $packages; do cp "$build/$name" "$dir/published/"; done
(cd "$dir/published" && sha256sum --strict -c "$dir/SHA256SUMS") || fail "sha256sum -c fails on SHA256SUMS"
first=$(head -n 1 <<<"$packages")
printf 'x' >>"$dir/published/$first"
if (cd "$dir/published" && sha256sum --status -c "$dir/SHA256SUMS"); then
  fail "sha256sum -c passes with $first a byte longer"
fi
rm -rf "$dir"
echo "SHA256SUMS: the $(wc -l <<<"$packages") packages of $build, verified"
