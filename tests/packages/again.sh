#!/usr/bin/env bash
# The build of a preset made once more, programs and packages, in another
# folder, with another umask, time zone and locale, as another user and at
# another time: for same.sh to compare with the first. Its output goes to
# AGAIN.log, shown on a failure.
#
#   again.sh SOURCE PRESET AGAIN [CMAKE_OPTION...]
#
# Run by root (as CI runs it), it builds as nobody; run by another user, as
# root of a user namespace of its own where unshare can make one. The clock
# runs 400 days ahead under faketime (with the files' times as they are, for
# make). It builds with CMAKE_BUILD_PARALLEL_LEVEL jobs, 4 unless set, and
# the SOURCE_DATE_EPOCH of the environment, the first build's.
. "$(dirname "$0")/lib.sh"
source_dir=$1 preset=$2 again=$3
shift 3
if [[ $(umask) == *22 ]]; then umask 077; else umask 022; fi
if [[ ${LC_ALL:-${LANG:-C}} == C ]]; then locale=C.UTF-8; else locale=C; fi
export TZ=UTC-14 LC_ALL=$locale
rm -rf "$again"
mkdir -p "$again"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# Who builds: another user than the first build's.
AS=()
if [ "$(id -u)" = 0 ]; then
  need setpriv util-linux
  chown nobody: "$again" "$home"
  # git takes the sources' repository, which root owns, as nobody's too, so
  # that the build reads the same commit from it as the first.
  AS=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env HOME="$home"
    GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=safe.directory GIT_CONFIG_VALUE_0="$source_dir")
  who="nobody (uid $(id -u nobody))"
elif unshare --map-root-user true 2>/dev/null; then
  AS=(unshare --map-root-user env HOME="$home")
  who="root of a user namespace"
else
  who="$(id -un), the same user: unshare makes no user namespace here"
fi
# When: another day.
if command -v faketime >/dev/null; then
  AS+=(env NO_FAKE_STAT=1 DONT_FAKE_MONOTONIC=1 faketime -f +400d)
  when="400 days on, $("${AS[@]}" date -u +%F)"
else
  when="today (no faketime: apt-get install faketime)"
fi

echo "umask $(umask), TZ=$TZ, LC_ALL=$LC_ALL, as $who, $when: $preset built again in $again"
build_and_pack "the second build" "$source_dir" "$preset" "$again" "$@"
echo "built again"
