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
mkdir -p "$(dirname "$build")"
PACK=(-G "$generator")
build_and_pack "the build" "$source_dir" "$preset" "$build" "$@"
echo "$preset built in $build, its $generator package made"
