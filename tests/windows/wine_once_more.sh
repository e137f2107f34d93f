#!/bin/sh
# The unit tests' emulator, cmake/wine-run --once-more: a program that ends
# with status 1 and writes nothing is run once more, and only once; one that
# writes something, or ends otherwise, is run once. cmd.exe stands in for
# the program and counts its runs in a file.
#
#   wine_once_more.sh EMULATOR...
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
runs="Z:$(printf '%s' "$dir/runs" | tr / '\\')"
failed=0

# expect RUNS STATUS OUTPUT COMMAND...: COMMAND runs RUNS times and ends
# with STATUS, having written OUTPUT.
expect() {
  want_runs=$1 want_status=$2 want_out=$3
  shift 3
  rm -f "$dir/runs"
  status=0
  out=$("$@" 2>/dev/null) || status=$?
  out=$(printf '%s' "$out" | tr -d '\r')
  got_runs=$(grep -c run "$dir/runs" 2>/dev/null || true)
  if [ "$got_runs" != "$want_runs" ] || [ "$status" != "$want_status" ] || [ "$out" != "$want_out" ]; then
    printf 'FAILED: %s: %s runs, status %s, output "%s"\n' "$*" "$got_runs" "$status" "$out" >&2
    printf '  expected %s runs, status %s, output "%s"\n' "$want_runs" "$want_status" "$want_out" >&2
    failed=1
  fi
}

expect 2 1 "" "$@" cmd.exe /c "echo run>>$runs& exit 1"
expect 1 1 x "$@" cmd.exe /c "echo x& echo run>>$runs& exit 1"
expect 1 2 "" "$@" cmd.exe /c "echo run>>$runs& exit 2"
expect 1 0 "" "$@" cmd.exe /c "echo run>>$runs"
exit "$failed"
