#!/usr/bin/env bash
# The Debian build's flags hold: every compile command of the build
# (compile_commands.json) ends with dpkg-buildflags' own flags for its
# language, so its -O level is the last and nothing turns its hardening off
# after it; every one has -fstack-clash-protection and -fcf-protection
# where the compiler takes them. And a scratch configure of the preset
# with DEB_BUILD_OPTIONS=noopt compiles every file with -O0 last.
#
#   deb-flags.sh SOURCE PRESET BUILD SCRATCH
. "$(dirname "$0")/lib.sh"
source_dir=$1 preset=$2 build=$3 scratch=$4
need dpkg-buildflags dpkg-dev
cmake=${CMAKE:-cmake}

# The commands of a compile_commands.json, one a line.
commands() {
  [ -f "$1" ] || fail "no $1: configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON"
  sed -n 's/^ *"command": "\(.*\)",\{0,1\}$/\1/p' "$1" | sed 's/\\"/"/g'
}
# The distribution's flags, as the Debian build asks for them.
buildflags() {
  DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath" dpkg-buildflags --get "$1"
}
# The last -O of a command.
last_o() {
  tr ' ' '\n' <<<"$1" | grep -e '^-O' | tail -n 1
}

cppflags=$(buildflags CPPFLAGS)
declare -A expected=([c]="$cppflags $(buildflags CFLAGS)" [cpp]="$cppflags $(buildflags CXXFLAGS)")
o_level=$(last_o "${expected[cpp]}")
[ -n "$o_level" ] || fail "dpkg-buildflags gives no -O: ${expected[cpp]}"
count=0
while read -r command; do
  source=${command##* }
  flags=${command% -o *}
  compiler=${command%% *}
  case $source in
    *.c) language=c ;;
    *) language=cpp ;;
  esac
  [[ $flags == *" ${expected[$language]}" ]] ||
    fail "$source: the flags do not end with dpkg-buildflags' (${expected[$language]}): $command"
  got=$(last_o "$command")
  [ "$got" = "$o_level" ] || fail "$source: compiled $got, not $o_level: $command"
  for flag in -fstack-clash-protection -fcf-protection; do
    if "$compiler" "$flag" -x c++ -E - </dev/null >/dev/null 2>&1; then
      [[ " $flags " == *" $flag "* ]] || fail "$source: compiled without $flag: $command"
    fi
  done
  count=$((count + 1))
done < <(commands "$build/compile_commands.json")
[ $count -gt 0 ] || fail "no compile command in $build/compile_commands.json"
echo "$count files compiled with dpkg-buildflags' flags last ($o_level), stack-clash and control-flow protection"

fresh "$scratch"
log=$scratch.log
if ! (cd "$source_dir" && DEB_BUILD_OPTIONS=noopt "$cmake" --preset "$preset" -B "$scratch" \
  -DCONSOLE_PACKAGE_TESTS=OFF) >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  fail "the $preset preset does not configure with DEB_BUILD_OPTIONS=noopt (all of it in $log)"
fi
count=0
while read -r command; do
  got=$(last_o "$command")
  [ "$got" = -O0 ] || fail "DEB_BUILD_OPTIONS=noopt: ${command##* } compiled ${got:-with no -O}, not -O0: $command"
  count=$((count + 1))
done < <(commands "$scratch/compile_commands.json")
[ $count -gt 0 ] || fail "no compile command in $scratch/compile_commands.json"
rm -rf "$scratch" "$log"
echo "DEB_BUILD_OPTIONS=noopt: $count files compiled -O0"
