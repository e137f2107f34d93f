#!/usr/bin/env bash
# The source release: one folder NAME/ (the tarball's name) holding exactly
# the files that git tracks in SOURCE, with their bytes there and git's
# mode (644, or 755 for a program), each owned by 0:0 with no names and
# dated EPOCH; gzip with no file name or time in its header.
#
#   source.sh TARBALL SOURCE EPOCH SCRATCH
#
# A tree without its history (one unpacked from the release) has nothing
# to compare with: the check is skipped (77).
. "$(dirname "$0")/lib.sh"
tgz=$1 source_dir=$2 epoch=$3 dir=$4
need tar tar git git
package_file "$tgz"
if [ ! -e "$source_dir/.git" ]; then
  echo "$source_dir is no git tree: no list of its files to compare with"
  exit 77
fi
top=$(basename "$tgz" .tar.gz)
header=$(head -c 10 "$tgz" | od -An -tx1 | tr -d ' \n')
[[ $header == 1f8b0800000000000203 ]] || fail "$tgz: a gzip header with a name or a time in it: $header"
fresh "$dir"
git -C "$source_dir" -c core.quotepath=off ls-files -s | while read -r mode _ _ name; do
  [ -f "$source_dir/$name" ] || continue
  case $mode in
    100755) echo "-rwxr-xr-x 0/0 $name" ;;
    100644) echo "-rw-r--r-- 0/0 $name" ;;
    *) fail "$name: git mode $mode" ;;
  esac
done | LC_ALL=C sort -k3 >"$dir/tracked"
date=$(TZ=UTC0 date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
TZ=UTC0 tar -tvzf "$tgz" --numeric-owner --full-time |
  awk -v top="$top/" -v date="$date" '{
    name = $6; for (i = 7; i <= NF; i++) name = name " " $i
    if (index(name, top) != 1) { print "outside " top ": " name; next }
    if ($4 " " $5 != date) print "dated " $4 " " $5 ": " name
    print $1, $2, substr(name, length(top) + 1)
  }' >"$dir/members"
if ! diff -u "$dir/tracked" "$dir/members" >&2; then
  fail "$tgz: not the files git tracks in $source_dir (- tracked, + in the tarball)"
fi
tar -xzf "$tgz" -C "$dir"
while read -r _ _ name; do
  cmp -s "$source_dir/$name" "$dir/$top/$name" || fail "$tgz: $name is not the file of $source_dir"
done <"$dir/tracked"
count=$(wc -l <"$dir/tracked")
rm -rf "$dir"
echo "$tgz: the $count files git tracks, owned by 0:0, dated $date"
