#!/usr/bin/env bash
# The package checks on packages broken on purpose, each made from the
# build's own in a scratch folder: each check must fail, and say why.
#
#   faults.sh tarball TARBALL BUILT_PROGRAMS SCRATCH [EMULATOR...]
#   faults.sh deb DEB ARCHITECTURE SCRATCH [EMULATOR...]
#   faults.sh zip ZIP SCRATCH
#   faults.sh web ZIP SCRATCH
#   faults.sh same FILE SCRATCH
. "$(dirname "$0")/lib.sh"
checks=$(dirname "$0")
kind=$1
shift

# The check must fail with a message matching PATTERN:
# expect_fault WHAT PATTERN COMMAND...
expect_fault() {
  local what=$1 pattern=$2 out
  shift 2
  if out=$("$@" 2>&1); then
    fail "the check passed $what:
$out"
  fi
  grep -Eq -- "$pattern" <<<"$out" || fail "the check failed $what, but not with \"$pattern\":
$out"
  echo "caught: $what"
}

# Two programs of the list: the first (whose output the second's is not).
first=${PROGRAMS%% *}
rest=${PROGRAMS#* }
second=${rest%% *}

case $kind in
  tarball)
    tgz=$1 built=$2 work=$3
    shift 3
    top=$(basename "$tgz" .tar.gz)
    broken() {  # broken EDIT...: the tarball with EDIT run in its folder
      fresh "$work/tree"
      tar -xzf "$tgz" -C "$work/tree"
      (cd "$work/tree/$top" && "$@")
      tar -czf "$work/$top.tar.gz" -C "$work/tree" "$top"
      rm -rf "$work/tree"
    }
    fresh "$work"
    broken rm NEWS.md
    expect_fault "a tarball without NEWS.md" "has no $top/NEWS.md" \
      "$checks/tarball.sh" "$work/$top.tar.gz" "$built" "$work/unpacked" "$@"
    broken rm "man/man1/$second.1"
    expect_fault "a tarball without the page of $second" "has no $top/man/man1/$second.1" \
      "$checks/tarball.sh" "$work/$top.tar.gz" "$built" "$work/unpacked" "$@"
    broken cp "bin/$first" "bin/$second"
    expect_fault "a tarball whose $second is $first" "bin/$second wrote:" \
      "$checks/tarball.sh" "$work/$top.tar.gz" "$built" "$work/unpacked" "$@"
    fresh "$work/tree"
    tar -xzf "$tgz" -C "$work/tree"
    tar --owner=1000 --group=1000 -czf "$work/$top.tar.gz" -C "$work/tree" "$top"
    expect_fault "a tarball of uid 1000's" "owner 1000:1000" "$checks/owners.sh" "$work/$top.tar.gz"
    ;;
  deb)
    deb=$1 architecture=$2 work=$3
    shift 3
    broken() {  # broken EDIT...: the .deb with EDIT run in its tree
      fresh "$work/tree"
      dpkg-deb -R "$deb" "$work/tree"
      (cd "$work/tree" && "$@")
      dpkg-deb --root-owner-group -b "$work/tree" "$work/broken.deb" >/dev/null
      rm -rf "$work/tree"
    }
    fresh "$work"
    broken sed -i "s/^Architecture: .*/Architecture: s390x/" DEBIAN/control
    expect_fault "a .deb for another architecture" "Architecture s390x, not $architecture" \
      "$checks/deb.sh" "$work/broken.deb" "$architecture" "$work/root" "$@"
    broken find usr/share/doc -name copyright -delete
    expect_fault "a .deb without its copyright" "no copyright in /usr/share/doc" \
      "$checks/deb.sh" "$work/broken.deb" "$architecture" "$work/root" "$@"
    broken cp "usr/bin/$first" "usr/bin/$second"
    expect_fault "a .deb whose $second is $first" "bin/$second wrote:" \
      "$checks/deb.sh" "$work/broken.deb" "$architecture" "$work/root" "$@"
    # A script for the program: one that an emulator of another
    # architecture cannot run, so only where the programs run as they are
    # (run_samples, which checks the status, is the same for every one).
    if [ $# = 0 ]; then
      broken sh -c "printf '#!/bin/sh\ncat >/dev/null\ncat \"%s\"\nexit 3\n' '$SAMPLES/$second.out' >usr/bin/$second"
      expect_fault "a .deb whose $second writes its sample but ends with 3" "bin/$second ended with 3, not 0" \
        "$checks/deb.sh" "$work/broken.deb" "$architecture" "$work/root"
    fi
    ;;
  zip | web)
    zip=$1 work=$2
    top=$(basename "$zip" .zip)
    broken() {  # broken EDIT...: the zip with EDIT run in its folder
      fresh "$work/tree"
      (cd "$work/tree" && "${CMAKE:-cmake}" -E tar xf "$zip")
      (cd "$work/tree/$top" && "$@")
      (cd "$work/tree" && "${CMAKE:-cmake}" -E tar cf "$work/$top.zip" --format=zip "$top")
      rm -rf "$work/tree"
    }
    fresh "$work"
    # Each member with a Unix extra field (ux) of uid 1000, gid 1000.
    python3 - "$zip" "$work/$top.zip" <<'EOF'
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as source, zipfile.ZipFile(sys.argv[2], "w") as target:
    for member in source.infolist():
        member.extra = struct.pack("<HHBBIBI", 0x7875, 11, 1, 4, 1000, 4, 1000)
        target.writestr(member, source.read(member))
EOF
    expect_fault "a zip of uid 1000's" "owner 1000:1000" "$checks/owners.sh" "$work/$top.zip"
    if [ "$kind" = web ]; then
      broken rm "programs/$second.wasm"
      expect_fault "a site without $second.wasm" "has no $top/programs/$second.wasm" \
        "$checks/web-zip.sh" "$work/$top.zip"
    else
      broken sed -i 's/\r$//' LICENSE.txt
      expect_fault "a zip whose LICENSE.txt has LF line ends" "LICENSE.txt has a line without CR LF" \
        "$checks/zip.sh" "$work/$top.zip" "$work/unzipped" false
      broken sh -c "cp bin/$first.exe bin/$second.exe"
      expect_fault "a zip whose $second.exe is $first.exe" "$second.exe has no version resource" \
        "$checks/zip.sh" "$work/$top.zip" "$work/unzipped" false
      broken sh -c "cp bin/$first.exe bin/extra.exe"
      expect_fault "a zip with a program too many" "holds: .*extra.exe" \
        "$checks/zip.sh" "$work/$top.zip" "$work/unzipped" false
    fi
    ;;
  same)
    file=$1 work=$2
    fresh "$work"
    cp "$file" "$work/changed"
    printf 'x' | dd of="$work/changed" bs=1 seek=100 conv=notrunc status=none
    expect_fault "two files a byte apart" "the two builds differ" "$checks/same.sh" "$file" "$work/changed"
    ;;
  *) fail "faults.sh: no kind $kind" ;;
esac
rm -rf "$work"
