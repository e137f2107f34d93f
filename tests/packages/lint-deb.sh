#!/usr/bin/env bash
# lintian at full strength on the .deb: no tag at all but the Fortify one
# that hardening-check knows as a false positive (deb-hardened.sh), and no
# override.
#
#   lint-deb.sh DEB
. "$(dirname "$0")/lib.sh"
deb=$1
need lintian lintian
package_file "$deb"
out=$(lintian -EvIL +pedantic --display-info --show-overrides --fail-on error,warning "$deb" 2>&1) ||
  fail "$out
lintian fails $deb"
if tags=$(grep -E '^[EWIPXO]: ' <<<"$out" | grep -v ': hardening-no-fortify-functions '); then
  fail "$tags
lintian tags $deb"
fi
echo "lintian: $deb clean"
