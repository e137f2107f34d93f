#!/usr/bin/env bash
# The source release unpacked where no git history is, and built and tested
# there as its README says, with the second of its two commands: the
# release workflow, every test and package check of it. Then the source
# release that build makes of the unpacked tree must be the same bytes as
# the one unpacked.
#
#   source-build.sh TARBALL SCRATCH
#
# It takes CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL jobs, 4
# unless set; its output goes to SCRATCH.log, shown on a failure. Inside
# the build of an unpacked release it is skipped (77): it would unpack
# the release again.
. "$(dirname "$0")/lib.sh"
tgz=$1 dir=$2
need tar tar
package_file "$tgz"
if [ -n "${CONSOLE_IN_SOURCE_RELEASE:-}" ]; then
  echo "inside the build of an unpacked source release ($CONSOLE_IN_SOURCE_RELEASE): not again"
  exit 77
fi
top=$(basename "$tgz" .tar.gz)
fresh "$dir"
tar -xzf "$tgz" -C "$dir"
export CONSOLE_IN_SOURCE_RELEASE=$dir/$top
# No git above the unpacked tree: it is built as a tree without history.
export GIT_CEILING_DIRECTORIES=$dir
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-4}
unset SOURCE_DATE_EPOCH
log=$dir.log
echo "$tgz: unpacked in $dir; cmake --workflow --preset release (its output in $log)"
if ! (cd "$dir/$top" && "${CMAKE:-cmake}" --workflow --preset release) >"$log" 2>&1; then
  tail -n 80 "$log" >&2
  fail "the release workflow of the unpacked $tgz failed (all of it in $log)"
fi
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$log" || true
again=$dir/$top/build/release/$top.tar.gz
[ -f "$again" ] || fail "the build of the unpacked release made no $again"
cmp "$tgz" "$again" || fail "the unpacked release makes another source release: $again"
rm -rf "$dir"
echo "$tgz: built, tested and packed from the unpacked release, which makes the same release again"
