#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""A 160 KB FAT12 floppy image, for a disk that really fills up in DOSBox.

  floppy.py make IMAGE FREE_BYTES NAME=FILE...  the files, then a filler
      file (FILLER.BIN) that leaves about FREE_BYTES free
  floppy.py read IMAGE NAME                     a file's bytes to stdout
  floppy.py list IMAGE                          NAME SIZE, one a line
"""
import struct
import sys

SECTOR = 512
SECTORS = 320
ROOT_ENTRIES = 64
FIRST_DATA = 1 + 2 + ROOT_ENTRIES * 32 // SECTOR  # boot, two FATs, root
CLUSTERS = SECTORS - FIRST_DATA


def boot_sector():
    b = bytearray(SECTOR)
    b[0:3] = b'\xEB\x3C\x90'
    b[3:11] = b'VITTEST '
    struct.pack_into('<HBHBHHBHHHI', b, 11, SECTOR, 1, 1, 2, ROOT_ENTRIES, SECTORS, 0xFE, 1, 8,
                     1, 0)
    b[510:512] = b'\x55\xAA'
    return b


def set_fat(fat, cluster, value):
    at = cluster * 3 // 2
    word = struct.unpack_from('<H', fat, at)[0]
    word = (word & 0x000F) | (value << 4) if cluster & 1 else (word & 0xF000) | value
    struct.pack_into('<H', fat, at, word)


def get_fat(fat, cluster):
    word = struct.unpack_from('<H', fat, cluster * 3 // 2)[0]
    return word >> 4 if cluster & 1 else word & 0x0FFF


def dos_name(name):
    base, _, ext = name.upper().partition('.')
    return base.ljust(8).encode() + ext.ljust(3).encode()


def make(image, free_bytes, files):
    fat = bytearray(SECTOR)
    set_fat(fat, 0, 0xFFE)
    set_fat(fat, 1, 0xFFF)
    root = bytearray(ROOT_ENTRIES * 32)
    data = bytearray(CLUSTERS * SECTOR)
    used = sum(-(-len(b) // SECTOR) for _, b in files)
    filler = (CLUSTERS - used - free_bytes // SECTOR) * SECTOR
    files = files + [('FILLER.BIN', bytes(i % 251 for i in range(filler)))]
    cluster = 2
    for n, (name, content) in enumerate(files):
        count = -(-len(content) // SECTOR)
        first = cluster if count else 0
        for k in range(count):
            set_fat(fat, cluster, cluster + 1 if k + 1 < count else 0xFFF)
            at = (cluster - 2) * SECTOR
            data[at:at + SECTOR] = content[k * SECTOR:(k + 1) * SECTOR].ljust(SECTOR, b'\0')
            cluster += 1
        struct.pack_into('<11sB10xHHHI', root, n * 32, dos_name(name), 0x20, 0, 0x21, first,
                         len(content))
    with open(image, 'wb') as f:
        f.write(boot_sector() + fat + fat + root + data)


def entries(image):
    disk = open(image, 'rb').read()
    fat = disk[SECTOR:2 * SECTOR]
    root = disk[3 * SECTOR:FIRST_DATA * SECTOR]
    for n in range(ROOT_ENTRIES):
        raw, attributes, first, size = struct.unpack_from('<11sB14xHI', root, n * 32)
        if raw[0] in (0, 0xE5) or attributes & 0x18:
            continue
        content, cluster = bytearray(), first
        while 2 <= cluster < 0xFF8 and len(content) < size:
            at = (FIRST_DATA + cluster - 2) * SECTOR
            content += disk[at:at + SECTOR]
            cluster = get_fat(fat, cluster)
        base, ext = raw[:8].decode().rstrip(), raw[8:].decode().rstrip()
        yield base + ('.' + ext if ext else ''), bytes(content[:size])


def main():
    command, image = sys.argv[1], sys.argv[2]
    if command == 'make':
        files = []
        for arg in sys.argv[4:]:
            name, _, path = arg.partition('=')
            files.append((name, open(path, 'rb').read()))
        make(image, int(sys.argv[3]), files)
    elif command == 'read':
        found = dict(entries(image))
        if sys.argv[3] not in found:
            sys.exit(f'{sys.argv[3]}: not on {image}')
        sys.stdout.buffer.write(found[sys.argv[3]])
    elif command == 'list':
        for name, content in entries(image):
            print(name, len(content))


main()
