# What the package checks share; each check sources it (bash).
#
# The build gives every check (cmake/package-tests.cmake):
#   PROGRAMS         the programs, as programs.txt lists them
#   RANDOM_PROGRAMS  those among them that draw random numbers
#   SAMPLES          tests/programs/samples: NAME.in, NAME.out, NAME.status
set -euo pipefail

fail() {
  echo "$*" >&2
  exit 1
}

# A check that cannot run on this machine, as a missing tool keeps it from
# running: skipped (status 77, the tests' SKIP_RETURN_CODE), but failed in
# CI (CI set), which installs every tool, so that a missing install shows.
skip() {
  if [ -n "${CI:-}" ]; then fail "$* (in CI, which installs it: .ci/run)"; fi
  echo "skipped: $*"
  exit 77
}

# Each tool a check runs, with the Debian package that has it:
# need TOOL PACKAGE [TOOL PACKAGE...]
need() {
  while [ $# -ge 2 ]; do
    command -v "$1" >/dev/null || skip "no $1 here (apt-get install $2)"
    shift 2
  done
}

# A package the build should have made: the file, or a failure that says so.
package_file() {
  [ -f "$1" ] || fail "no package $1: make it first (cpack, or the workflow's package step)"
}

# A preset configured into a folder of its own, built and packed, for a
# check that needs a build beside this one: all of it into BUILD.log,
# whose end a failure shows, saying WHAT failed. Each step runs through
# the words of the array AS (none: as it is); cpack takes the words of the
# array PACK. CMAKE_BUILD_PARALLEL_LEVEL jobs, 4 unless set.
#
#   AS=(...) PACK=(...) build_and_pack WHAT SOURCE PRESET BUILD [CMAKE_OPTION...]
AS=()
PACK=()
build_and_pack() {
  local what=$1 source_dir=$2 preset=$3 build=$4
  shift 4
  local log=$build.log
  export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
  if ! (cd "$source_dir" && "${AS[@]}" "${CMAKE:-cmake}" --preset "$preset" -B "$build" "$@" &&
    "${AS[@]}" "${CMAKE:-cmake}" --build "$build" && cd "$build" && "${AS[@]}" "${CPACK:-cpack}" "${PACK[@]}") \
    >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    fail "$what of $preset failed (all of it in $log)"
  fi
}

# A folder of the check's own, empty: fresh DIR
fresh() {
  rm -rf "$1"
  mkdir -p "$1"
}

# A file's bytes as od shows them, at most the first 600.
bytes() {
  head -c 600 "$1" | od -An -c
}

# Every program of a folder run on its sample, as a user runs it: the
# answers of NAME.in on standard input, the bytes of standard output
# compared with NAME.out (a random program's only with its start, NAME.out
# being that start) and the exit status with NAME.status.
#
#   run_samples DIR SUFFIX INPUT [EMULATOR...]
#
# SUFFIX goes after each name (.exe, or empty); INPUT is lf, the answers as
# they are, or crlf, each line ended with CR LF as a Windows console gives
# them.
run_samples() {
  local dir=$1 suffix=$2 input=$3 name answers got status expected_status size failed=0
  shift 3
  local work
  work=$(mktemp -d)
  for name in $PROGRAMS; do
    answers=$work/$name.in
    if [ -f "$SAMPLES/$name.in" ]; then
      case $input in
        lf) cp "$SAMPLES/$name.in" "$answers" ;;
        crlf) sed 's/$/\r/' "$SAMPLES/$name.in" >"$answers" ;;
        *) fail "run_samples: no input form $input" ;;
      esac
    else
      : >"$answers"
    fi
    if [ ! -f "$SAMPLES/$name.out" ] || [ ! -f "$SAMPLES/$name.status" ]; then
      fail "no sample of $name in $SAMPLES"
    fi
    got=$work/$name.out
    status=0
    "$@" "$dir/$name$suffix" <"$answers" >"$got" || status=$?
    expected_status=$(tr -d ' \n' <"$SAMPLES/$name.status")
    case " $RANDOM_PROGRAMS " in
      *" $name "*)
        size=$(wc -c <"$SAMPLES/$name.out")
        head -c "$size" "$got" >"$work/$name.start"
        got=$work/$name.start
        ;;
    esac
    if ! cmp -s "$got" "$SAMPLES/$name.out"; then
      echo "$dir/$name$suffix wrote:" >&2
      bytes "$got" >&2
      echo "instead of ($SAMPLES/$name.out):" >&2
      bytes "$SAMPLES/$name.out" >&2
      failed=1
    elif [ "$status" != "$expected_status" ]; then
      echo "$dir/$name$suffix ended with $status, not $expected_status" >&2
      failed=1
    else
      echo "$dir/$name$suffix: its sample, as expected"
    fi
  done
  rm -rf "$work"
  [ $failed = 0 ] || fail "not every program of $dir gives its sample"
}

# Nothing but folders left under a root: empty_of_files ROOT WHAT
empty_of_files() {
  local left
  left=$(find "$1" -type f 2>/dev/null || true)
  [ -z "$left" ] || fail "files are left after $2: $left"
}
