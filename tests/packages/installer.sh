#!/usr/bin/env bash
# The Windows installers run silently under wine, in the build's prefix
# (wine's menu builder off, so that nothing is written outside it).
#
#   installer.sh URL=ADDRESS PREFIX SETUP LEGACY=LEGACY-SETUP WINE...
#
# One installer: installed over LEGACY-SETUP (CPack's own script, with the
# one key of the first installers), whose PATH choice it keeps; then again
# over itself with /PATH=0, then with /PATH=1 /DESKTOP=1, then with no
# switch, which keeps those choices;
# each time its files, Start-menu entry, installed-programs entry (icon,
# size, version, publisher, and URLInfoAbout ADDRESS, none where ADDRESS is
# empty), PATH and desktop shortcut as chosen, every program run on its
# sample from its folder, and from PATH where it is there. Then uninstalled
# silently: PATH as it was before, nothing left in the files or registry.
#
#   installer.sh URL=ADDRESS PREFIX SETUP OTHER-SETUP WINE...
#
# The 64-bit and the 32-bit installer (a 64-bit prefix): each installed
# after the other, in either order, both there and on PATH; each order's
# second uninstalled first, which leaves the first whole; and the second
# refused, with its status, in the folder of the first.
#
# A folder left by an install that was killed is taken away first. The
# registry reaches the prefix's files when the wine server ends: the check
# ends it, and starts it again for the tests after it (the wine fixture,
# which ends it last). Nothing else may use the prefix meanwhile (the test
# runs alone).
. "$(dirname "$0")/lib.sh"
url=${1#URL=} prefix=$2 setups=("$3") legacy=""
shift 3
if [[ ${1:-} == LEGACY=* ]]; then
  legacy=${1#LEGACY=}
  shift
  package_file "$legacy"
elif [[ ${1:-} == *-setup.exe ]]; then
  setups+=("$1")
  shift
fi
for setup in "${setups[@]}"; do
  package_file "$setup"
done
need strings binutils
export WINEDLLOVERRIDES=winemenubuilder.exe=d
wine=("$@")
uninstall_keys='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
if [ -d "$prefix/drive_c/Program Files (x86)" ]; then win64=true; else win64=false; fi

# What an installer is: its bits (64 or 32) and version, from its name.
bits() {
  case $1 in
    *-win64-setup.exe) echo 64 ;;
    *-win32-setup.exe) echo 32 ;;
    *) fail "$1: neither a win64 nor a win32 installer" ;;
  esac
}
version() {
  local name=${1##*/}
  name=${name#console-exercises-}
  echo "${name%-win*-setup.exe}"
}
# A registry value as reg shows it, empty where there is none:
# value KEY NAME [BITS] (the registry view of a 32- or 64-bit program).
value() {
  local view=()
  if $win64 && [ -n "${3:-}" ]; then view=("/reg:$3"); fi
  "${wine[@]}" reg query "$1" /v "$2" "${view[@]}" 2>/dev/null | tr -d '\r' |
    sed -n "s/^    $2    [A-Z_]*    //p"
}
entry() {
  value "$uninstall_keys\\console-exercises-win$(bits "$1")" "$2" "$(bits "$1")"
}
system_path() {
  value "$environment" PATH 64
}
# A Windows path in the prefix: C:\A\B -> PREFIX/drive_c/A/B
unix_path() {
  local path=${1#[Cc]:\\}
  echo "$prefix/drive_c/${path//\\//}"
}
start_menu() {
  echo "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Console exercises ($(bits "$1")-bit)"
}
desktop() {
  echo "$prefix/drive_c/users/Public/Desktop/Console exercises ($(bits "$1")-bit).lnk"
}

# Whether the uninstaller's copy of itself (~nsuN.tmp) still runs in this
# prefix.
uninstaller_runs() {
  local pid
  for pid in $(pgrep -f '~nsu[^ ]*\.tmp' || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix"; then
      return 0
    fi
  done
  return 1
}
# The uninstaller of a folder run silently. It goes on from a copy of its
# own in a temporary folder, which takes the folder away before the
# Start-menu entry and the registry key: wait for that copy to end, not
# only for the folder to go.
uninstall() {
  "${wine[@]}" "$1/Uninstall.exe" /S || fail "$1/Uninstall.exe /S failed"
  for _ in $(seq 300); do
    if [ ! -e "$1" ] && ! uninstaller_runs; then
      return
    fi
    sleep 0.2
  done
  fail "$1/Uninstall.exe left the folder"
}
install() {
  local setup=$1 status=0
  shift
  timeout 120 "${wine[@]}" "$setup" /S "$@" || status=$?
  [ $status = 0 ] || fail "$setup /S $* ended with status $status"
}

# An installer's programs there as installed, with the choices given:
# installed SETUP PATH DESKTOP (each yes or no); FOLDER is theirs.
installed() {
  local setup=$1 on_path=$2 on_desktop=$3 name file size icon copyright
  local version
  version=$(version "$setup")
  folder=$(unix_path "$(entry "$setup" InstallLocation)")
  [ "$folder" != "$prefix/drive_c/" ] || fail "$setup: no installed-programs entry"
  for file in README.txt LICENSE.txt NOTICES-GCC.txt NOTICES-MINGW-W64.txt Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "$setup installed no $file in $folder"
  done
  for name in $PROGRAMS; do
    [ -f "$folder/bin/$name.exe" ] || fail "$setup installed no bin/$name.exe in $folder"
  done
  [ -f "$(start_menu "$setup")/Console exercises (command prompt).lnk" ] ||
    fail "$setup made no Start-menu entry in $(start_menu "$setup")"

  [ "$(entry "$setup" DisplayVersion)" = "$version" ] ||
    fail "$setup: the entry's DisplayVersion is '$(entry "$setup" DisplayVersion)', not $version"
  [ -n "$(entry "$setup" Publisher)" ] || fail "$setup: the entry has no Publisher"
  [[ $(entry "$setup" DisplayName) == *"($(bits "$setup")-bit) $version" ]] ||
    fail "$setup: the entry's DisplayName is '$(entry "$setup" DisplayName)'"
  icon=$(entry "$setup" DisplayIcon)
  [ -f "$(unix_path "${icon%,*}")" ] || fail "$setup: the entry's DisplayIcon '$icon' is no file"
  size=$(entry "$setup" EstimatedSize)
  [[ $size == 0x* ]] || fail "$setup: the entry has no EstimatedSize"
  (( 16#${size#0x} * 2 >= $(du -sk "$folder" | cut -f1) )) ||
    fail "$setup: the entry's EstimatedSize, $((16#${size#0x})) KiB, is not the folder's $(du -sk "$folder")"
  [ "$(entry "$setup" URLInfoAbout)" = "$url" ] ||
    fail "$setup: the entry's URLInfoAbout is '$(entry "$setup" URLInfoAbout)', not '$url'"

  local bin="${folder#"$prefix/drive_c/"}"
  bin="C:\\${bin//\//\\}\\bin"
  case ";$(system_path);" in
    *";$bin;"*";$bin;"*) fail "$setup put $bin on PATH twice: $(system_path)" ;;
    *";$bin;"*) [ "$on_path" = yes ] || fail "$setup put $bin on PATH unasked: $(system_path)" ;;
    *) [ "$on_path" = no ] || fail "$setup did not put $bin on PATH: $(system_path)" ;;
  esac
  if [ -f "$(desktop "$setup")" ]; then
    [ "$on_desktop" = yes ] || fail "$setup made a desktop shortcut unasked"
  else
    [ "$on_desktop" = no ] || fail "$setup made no desktop shortcut: $(desktop "$setup")"
  fi

  # setup.exe's version resource, with the licence's copyright line.
  copyright=$(grep -m1 '^Copyright (c) ' "$folder/LICENSE.txt" | tr -d '\r')
  strings -el "$setup" | grep -qxF "$copyright" || fail "$setup: no '$copyright' in its version resource"
  strings -el "$setup" | grep -qxF "$version" || fail "$setup: no version $version in its version resource"
}

# The first program with answers, run as cmd finds it on PATH.
run_from_path() {
  local name work status
  for name in $PROGRAMS; do
    case " $RANDOM_PROGRAMS " in *" $name "*) continue ;; esac
    [ -f "$SAMPLES/$name.in" ] && break
  done
  work=$(mktemp -d)
  sed 's/$/\r/' "$SAMPLES/$name.in" >"$work/in"
  status=0
  "${wine[@]}" cmd /c "$name" <"$work/in" >"$work/out" || status=$?
  if ! cmp -s "$work/out" "$SAMPLES/$name.out" || [ "$status" != "$(tr -d ' \n' <"$SAMPLES/$name.status")" ]; then
    bytes "$work/out" >&2
    fail "$name, run from PATH, did not give its sample (status $status)"
  fi
  rm -rf "$work"
  echo "$name: run from PATH"
}

# Nothing of the programs left: no file, no registry key or value.
nothing_left() {
  local left
  "${wine[@]}" --stop
  left=$( (find "$prefix/drive_c" -iname '*console exercises*' -o -ipath '*/console-exercises*'
    grep -l -i 'console exercises\|console-exercises' "$prefix"/*.reg) 2>/dev/null || true)
  "${wine[@]}" --start
  [ -z "$left" ] || fail "left after $1: $left"
}

"${wine[@]}" --start
for folder in "$prefix"/drive_c/Program\ Files*/console-exercises "$prefix/drive_c/console-exercises"; do
  if [ -d "$folder" ]; then
    windows_folder=${folder#"$prefix/drive_c/"}
    "${wine[@]}" "$folder/Uninstall.exe" /S "_?=C:\\${windows_folder//\//\\}" || true
    rm -rf "$folder"
  fi
done
# ... and what such an install left on PATH and in the registry.
path=$(system_path)
cleaned=$(tr ';' '\n' <<<"$path" | grep -v -i 'console-exercises' | paste -sd ';')
if [ "$cleaned" != "$path" ]; then
  "${wine[@]}" reg add "$environment" /v PATH /t REG_EXPAND_SZ /d "$cleaned" /f >/dev/null
fi
find "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" "$prefix/drive_c/users/Public/Desktop" \
  -maxdepth 1 -iname 'console*exercises*' -exec rm -rf '{}' + 2>/dev/null || true
"${wine[@]}" reg delete 'HKLM\Software\Console exercises' /f /reg:32 >/dev/null 2>&1 || true
for key in console-exercises console-exercises-win32 console-exercises-win64; do
  for view in 32 64; do
    if $win64 || [ $view = 32 ]; then
      "${wine[@]}" reg delete "$uninstall_keys\\$key" /f "/reg:$view" >/dev/null 2>&1 || true
    fi
  done
done
path_before=$(system_path)
# The user's own PATH, which no install touches (no empty value left).
user_path() {
  "${wine[@]}" reg query 'HKCU\Environment' /v PATH 2>/dev/null | tr -d '\r' || true
}
user_path_before=$(user_path)

if [ ${#setups[@]} = 1 ]; then
  setup=${setups[0]}
  # Over the first installers' kind, installed with PATH chosen (which
  # only their dialogue offered: its choice and PATH set here as it sets
  # them).
  install "$legacy"
  legacy_key="$uninstall_keys\\console-exercises"
  legacy_bin="$(value "$legacy_key" UninstallString 32 | tr -d '"')"
  legacy_bin="${legacy_bin%\\Uninstall.exe}\\bin"
  [ "$legacy_bin" != '\bin' ] || fail "$legacy: no installed-programs entry"
  "${wine[@]}" reg add "$legacy_key" /v DoNotAddToPath /d 0 /f /reg:32 >/dev/null
  "${wine[@]}" reg add "$legacy_key" /v AddToPathAllUsers /d 1 /f /reg:32 >/dev/null
  "${wine[@]}" reg add "$environment" /v PATH /t REG_EXPAND_SZ /d "$path_before;$legacy_bin" /f >/dev/null
  install "$setup"
  installed "$setup" yes no
  [ -z "$(value "$legacy_key" UninstallString 32)" ] || fail "$setup left the entry of $legacy"
  [ ! -e "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/console-exercises" ] ||
    fail "$setup left the Start-menu folder of $legacy"
  run_from_path
  echo "$setup: installed over $legacy, PATH kept"
  install "$setup" /PATH=0
  installed "$setup" no no
  [ "$(system_path)" = "$path_before" ] || fail "$setup /PATH=0 left PATH changed: $(system_path)"
  run_samples "$folder/bin" .exe crlf "${wine[@]}"
  install "$setup" /PATH=1 /DESKTOP=1
  installed "$setup" yes yes
  run_samples "$folder/bin" .exe crlf "${wine[@]}"
  run_from_path
  install "$setup"
  installed "$setup" yes yes
  echo "$setup: installed, upgraded with PATH and a desktop shortcut, and again with those kept"
  uninstall "$folder"
  [ "$(system_path)" = "$path_before" ] ||
    fail "PATH after the uninstall: '$(system_path)', not as before: '$path_before'"
  [ "$(user_path)" = "$user_path_before" ] || fail "the user's PATH after the uninstall: $(user_path)"
  nothing_left "the uninstall"
  echo "$setup: uninstalled"
  exit 0
fi

$win64 || fail "both installers need a 64-bit prefix, not $prefix"
for order in "0 1" "1 0"; do
  read -r first second <<<"$order"
  first=${setups[$first]} second=${setups[$second]}
  install "$first" /PATH=1
  installed "$first" yes no
  first_folder=$folder
  install "$second" /PATH=1 /DESKTOP=1
  installed "$second" yes yes
  second_folder=$folder
  [ "$first_folder" != "$second_folder" ] || fail "$first and $second installed into one folder"
  installed "$first" yes no
  run_from_path
  uninstall "$second_folder"
  installed "$first" yes no
  run_samples "$first_folder/bin" .exe crlf "${wine[@]}"
  uninstall "$first_folder"
  [ "$(system_path)" = "$path_before" ] ||
    fail "PATH after both uninstalls: '$(system_path)', not as before: '$path_before'"
  nothing_left "$(basename "$first") then $(basename "$second"), both uninstalled"
  echo "$(basename "$first") then $(basename "$second"): side by side, each uninstalled alone"
done

# The second into the first's folder: refused, the first left whole. (A
# folder with no space: wine would quote the /D= that NSIS takes unquoted.)
first=${setups[0]} second=${setups[1]}
windows_folder='C:\console-exercises'
install "$first" "/D=$windows_folder"
installed "$first" no no
[ "$(entry "$first" InstallLocation)" = "$windows_folder" ] ||
  fail "$first /D=$windows_folder installed into $(entry "$first" InstallLocation)"
status=0
timeout 120 "${wine[@]}" "$second" /S "/D=$windows_folder" || status=$?
[ $status != 0 ] || fail "$second installed into $windows_folder, the folder of $first"
[ -z "$(entry "$second" InstallLocation)" ] || fail "$second registered itself in $windows_folder"
installed "$first" no no
uninstall "$folder"
nothing_left "the refused install"
echo "$(basename "$second") refused the folder of $(basename "$first") (status $status)"
