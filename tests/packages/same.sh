#!/usr/bin/env bash
# Each file of the first build and its namesake of the second (again.sh):
# the same bytes. diffoscope shows what differs.
#
#   same.sh FIRST SECOND [FIRST SECOND...]
. "$(dirname "$0")/lib.sh"
failed=0
while [ $# -ge 2 ]; do
  first=$1 second=$2
  shift 2
  [ -f "$first" ] || fail "no $first in the first build"
  [ -f "$second" ] || fail "no $second in the second build"
  if cmp "$first" "$second"; then
    echo "$(sha256sum "$first" | cut -d' ' -f1)  $(basename "$first"), both builds"
  else
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$first" "$second" | head -n 200 >&2 || true
    else
      echo "(no diffoscope to show how: apt-get install diffoscope-minimal)" >&2
    fi
    failed=1
  fi
done
[ $# = 0 ] || fail "same.sh: $1 has no second"
[ $failed = 0 ] || fail "the two builds differ (the first must be of the sources as they are: build it again if they changed)"
