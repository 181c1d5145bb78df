#!/usr/bin/env python3
"""Writes an uncompressed initramfs (cpio "newc") from a manifest read on standard input.

Writing the archive here rather than with cpio(1) lets it hold /dev/console, which the kernel
opens for the first process before any devtmpfs is mounted, without root rights to mknod.
Every entry is owned by root. Manifest lines, one entry each:

    dir   PATH MODE
    file  PATH SOURCE MODE
    nod   PATH MODE c|b MAJOR MINOR
    slink PATH TARGET MODE

MODE is octal. Parent folders must come before what they hold.
"""

import stat
import sys

TRAILER = "TRAILER!!!"


def newc_entry(inode: int, name: str, mode: int, data: bytes = b"", rdev=(0, 0)) -> bytes:
    encoded_name = name.encode() + b"\0"
    fields = [
        inode, mode, 0, 0,  # inode, mode, uid, gid
        1, 0, len(data),    # links, mtime, size
        0, 0, rdev[0], rdev[1],
        len(encoded_name), 0,
    ]
    header = b"070701" + b"".join(b"%08X" % field for field in fields)
    entry = header + encoded_name
    entry += b"\0" * (-len(entry) % 4)
    entry += data
    entry += b"\0" * (-len(entry) % 4)
    return entry


def entry_from(inode: int, line: str) -> bytes:
    kind, path, *rest = line.split()
    name = path.lstrip("/")
    if kind == "dir":
        (mode,) = rest
        return newc_entry(inode, name, stat.S_IFDIR | int(mode, 8))
    if kind == "file":
        source, mode = rest
        with open(source, "rb") as content:
            return newc_entry(inode, name, stat.S_IFREG | int(mode, 8), content.read())
    if kind == "nod":
        mode, device_kind, major, minor = rest
        file_type = {"c": stat.S_IFCHR, "b": stat.S_IFBLK}[device_kind]
        return newc_entry(inode, name, file_type | int(mode, 8), rdev=(int(major), int(minor)))
    if kind == "slink":
        target, mode = rest
        return newc_entry(inode, name, stat.S_IFLNK | int(mode, 8), target.encode())
    raise ValueError(f"unknown manifest entry: {line}")


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: make_initramfs.py OUTPUT < MANIFEST", file=sys.stderr)
        return 2
    lines = [line for line in sys.stdin.read().splitlines() if line.strip() and not line.startswith("#")]
    with open(sys.argv[1], "wb") as archive:
        for inode, line in enumerate(lines, start=1):
            archive.write(entry_from(inode, line))
        archive.write(newc_entry(0, TRAILER, 0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
