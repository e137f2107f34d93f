#!/usr/bin/env bash
# A build of another preset and one of its packages, for a check that
# needs it beside this build's (the 32-bit Windows installer beside the
# 64-bit one). Its output goes to BUILD.log, shown on a failure.
#
#   build.sh SOURCE PRESET BUILD GENERATOR [CMAKE_OPTION...]
#
# It builds with CMAKE_BUILD_PARALLEL_LEVEL jobs, 4 unless set.
. "$(dirname "$0")/lib.sh"
source_dir=$1 preset=$2 build=$3 generator=$4
shift 4
cmake=${CMAKE:-cmake}
cpack=${CPACK:-cpack}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
log=$build.log
mkdir -p "$(dirname "$build")"
if ! (cd "$source_dir" && "$cmake" --preset "$preset" -B "$build" "$@" &&
  "$cmake" --build "$build" && cd "$build" && "$cpack" -G "$generator") >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  fail "the build of $preset failed (all of it in $log)"
fi
echo "$preset built in $build, its $generator package made"
