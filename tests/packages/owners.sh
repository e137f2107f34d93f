#!/usr/bin/env bash
# Every member of a tarball or zip belongs to root, whoever built it: the
# owner and group recorded are 0 and 0, their names root or none. In a zip
# that is its Unix extra fields (ux, 0x7875, and the older Ux, 0x7855, and UX, 0x5855), in
# the local header of each member and in the central directory; a member
# with neither records no owner.
#
#   owners.sh ARCHIVE...
. "$(dirname "$0")/lib.sh"
need python3 python3
for archive in "$@"; do
  package_file "$archive"
done
python3 - "$@" <<'EOF'
import struct, sys, tarfile, zipfile

def unix_ids(extra):
    """The (uid, gid) pairs of a zip extra field's Unix subfields."""
    ids, at = [], 0
    while at + 4 <= len(extra):
        tag, size = struct.unpack_from("<HH", extra, at)
        data = extra[at + 4:at + 4 + size]
        if tag == 0x7875 and data[:1] == b"\x01":
            uid_size = data[1]
            uid = int.from_bytes(data[2:2 + uid_size], "little")
            gid_size = data[2 + uid_size]
            gid = int.from_bytes(data[3 + uid_size:3 + uid_size + gid_size], "little")
            ids.append((uid, gid))
        elif tag == 0x7855 and size >= 4:
            ids.append(struct.unpack_from("<HH", data, 0))
        elif tag == 0x5855 and size >= 12:
            ids.append(struct.unpack_from("<HH", data, 8))
        at += 4 + size
    return ids

wrong = []
for path in sys.argv[1:]:
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive, open(path, "rb") as raw:
            for member in archive.infolist():
                raw.seek(member.header_offset)
                header = raw.read(30)
                name_size, extra_size = struct.unpack_from("<HH", header, 26)
                raw.seek(name_size, 1)
                local = raw.read(extra_size)
                for where, extra in (("local header", local), ("central directory", member.extra)):
                    for uid, gid in unix_ids(extra):
                        if (uid, gid) != (0, 0):
                            wrong.append(f"{path}: {member.filename} ({where}): owner {uid}:{gid}")
    else:
        with tarfile.open(path) as archive:
            for member in archive.getmembers():
                if (member.uid, member.gid) != (0, 0) or member.uname not in ("root", "") \
                        or member.gname not in ("root", ""):
                    wrong.append(f"{path}: {member.name}: owner {member.uid}:{member.gid} "
                                 f"({member.uname or '-'}:{member.gname or '-'})")
    if not wrong:
        print(f"{path}: every member root's")
for line in wrong[:20]:
    print(line, file=sys.stderr)
if wrong:
    sys.exit(f"{len(wrong)} members not root's")
EOF
