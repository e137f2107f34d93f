#!/usr/bin/env bash
# rpmlint on an RPM, with the config that says what it silences and why:
# no error and no warning.
#
#   lint-rpm.sh RPM CONFIG
. "$(dirname "$0")/lib.sh"
rpmfile=$1 config=$2
need rpmlint rpmlint
package_file "$rpmfile"
out=$(rpmlint -c "$config" "$rpmfile" 2>&1) || fail "$out"
if warnings=$(grep -E ': [EW]: ' <<<"$out"); then
  fail "$warnings
rpmlint warns on $rpmfile"
fi
echo "rpmlint: $rpmfile clean"
