#!/usr/bin/env bash
# rpmlint on RPMs (a binary RPM, its debuginfo package, the source RPM),
# with the config that says what it silences and why: no error and no
# warning.
#
#   lint-rpm.sh CONFIG RPM...
. "$(dirname "$0")/lib.sh"
config=$1
shift
need rpmlint rpmlint
for rpmfile in "$@"; do package_file "$rpmfile"; done
out=$(rpmlint -c "$config" "$@" 2>&1) || fail "$out"
if warnings=$(grep -E ': [EW]: ' <<<"$out"); then
  fail "$warnings
rpmlint warns on $*"
fi
echo "rpmlint: $* clean"
