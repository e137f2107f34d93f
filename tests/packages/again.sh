#!/usr/bin/env bash
# The build of a preset made once more, programs and packages, in another
# folder, with another umask, time zone and locale, at another time: for
# same.sh to compare with the first. Its output goes to AGAIN.log, shown
# on a failure.
#
#   again.sh SOURCE PRESET AGAIN [CMAKE_OPTION...]
#
# It builds with CMAKE_BUILD_PARALLEL_LEVEL jobs, 4 unless set, and the
# SOURCE_DATE_EPOCH of the environment, the first build's.
. "$(dirname "$0")/lib.sh"
source_dir=$1 preset=$2 again=$3
shift 3
cmake=${CMAKE:-cmake}
cpack=${CPACK:-cpack}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
if [[ $(umask) == *22 ]]; then umask 077; else umask 022; fi
if [[ ${LC_ALL:-${LANG:-C}} == C ]]; then locale=C.UTF-8; else locale=C; fi
export TZ=UTC-14 LC_ALL=$locale
log=$again.log
rm -rf "$again"
mkdir -p "$(dirname "$again")"
echo "umask $(umask), TZ=$TZ, LC_ALL=$LC_ALL: $preset built again in $again"
if ! (cd "$source_dir" && "$cmake" --preset "$preset" -B "$again" "$@" &&
  "$cmake" --build "$again" && cd "$again" && "$cpack") >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  fail "the second build of $preset failed (all of it in $log)"
fi
echo "built again"
