#!/usr/bin/env python3
"""Writes the uncompressed kernel ELF image held in an x86 bzImage.

Booting the uncompressed image spares the guest seconds of decompression under emulation.
The payload is located through the boot protocol's setup header, not by searching for a
magic number, so a stray match inside the setup code cannot be taken for it.
"""

import lzma
import struct
import sys

SETUP_SECTS_OFFSET = 0x1F1
HEADER_MAGIC_OFFSET = 0x202
PAYLOAD_OFFSET_OFFSET = 0x248
XZ_MAGIC = b"\xfd7zXZ\x00"
ELF_MAGIC = b"\x7fELF"


def payload_of(image: bytes) -> bytes:
    if image[HEADER_MAGIC_OFFSET : HEADER_MAGIC_OFFSET + 4] != b"HdrS":
        raise ValueError("not a bzImage: no setup header")
    setup_sects = image[SETUP_SECTS_OFFSET] or 4
    payload_offset, payload_length = struct.unpack_from("<II", image, PAYLOAD_OFFSET_OFFSET)
    start = (setup_sects + 1) * 512 + payload_offset
    payload = image[start : start + payload_length]
    if len(payload) != payload_length:
        raise ValueError("bzImage payload runs past the end of the file")
    return payload


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: extract_vmlinux.py BZIMAGE OUTPUT", file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as source:
        payload = payload_of(source.read())
    if not payload.startswith(XZ_MAGIC):
        raise ValueError("bzImage payload is not xz-compressed")
    kernel = lzma.LZMADecompressor(format=lzma.FORMAT_XZ).decompress(payload)
    if not kernel.startswith(ELF_MAGIC):
        raise ValueError("decompressed payload is not an ELF image")
    with open(sys.argv[2], "wb") as output:
        output.write(kernel)
    return 0


if __name__ == "__main__":
    sys.exit(main())
