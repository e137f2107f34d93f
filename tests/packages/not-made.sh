#!/usr/bin/env bash
# A package this build does not make, as the tool that makes it is not on
# the machine (cmake/package.cmake): says so, and skips.
#
#   not-made.sh KIND WHY
. "$(dirname "$0")/lib.sh"
skip "no $1 is made here: $2"
