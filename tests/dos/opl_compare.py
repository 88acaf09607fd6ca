#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The OPL writes DOSBox captured (a DRO v2 file) against the emulated PC's
(--opl-log: TICK RR VV, and SAMPLE after them, not needed here). DOSBox leaves out writes that do not change a
register and begins at the first key-on with a snapshot of the registers;
the emulated writes are reduced the same way. The two must agree write for
write from there until the music's fade (its start depends on the
machine's speed): at least through the tick given, and where they part,
one of the two writes must be a level register's (the fade's own kind).

usage: opl_compare.py CAPTURE.DRO OPL.LOG LAST_TICK_BEFORE_THE_FADE
"""
import struct
import sys


def dro_writes(path):
    data = open(path, 'rb').read()
    if data[:8] != b'DBRAWOPL' or struct.unpack('<HH', data[8:12]) != (2, 0):
        sys.exit(f'{path}: not a DRO 2.0 capture')
    pairs, _, _, fmt, _, short_delay, long_delay, codemap_size = struct.unpack(
        '<IIBBBBBB', data[12:26])
    codemap = data[26:26 + codemap_size]
    body = data[26 + codemap_size:26 + codemap_size + 2 * pairs]
    writes = []
    for i in range(0, len(body) - 1, 2):
        code, value = body[i], body[i + 1]
        if code in (short_delay, long_delay):
            continue
        # DOSBox's snapshot also holds a second bank, which an OPL2 never
        # has: kept apart, as register numbers above 255.
        writes.append((codemap[code & 0x7F] + (0x100 if code & 0x80 else 0), value))
    return writes


def is_key_on(reg, value):
    return 0xB0 <= reg <= 0xB8 and value & 0x20


def main():
    capture, log, last_tick = sys.argv[1], sys.argv[2], int(sys.argv[3])
    dro = dro_writes(capture)
    emulated = []
    for line in open(log):
        tick, reg, value = line.split()[:3]
        emulated.append((int(tick), int(reg, 16), int(value, 16)))
    # The capture begins at the first key-on with the registers as they
    # stand: the program's, and where it has written nothing yet, whatever
    # the card held before (DOSBox's own second bank too).
    first = next(i for i, (reg, value) in enumerate(dro) if is_key_on(reg, value))
    snapshot = {reg: value for reg, value in dro[:first] if reg <= 0xFF}
    start = next(i for i, (_, reg, value) in enumerate(emulated) if is_key_on(reg, value))
    registers = {}
    for _, reg, value in emulated[:start]:
        registers[reg] = value
    differing = sorted((reg, value, snapshot.get(reg, 0)) for reg, value in registers.items()
                       if snapshot.get(reg, 0) != value)
    if differing:
        sys.exit(f'FAIL: the registers at the first key-on differ (register, emulated, captured): '
                 f'{differing[:8]}')
    for reg, value in snapshot.items():
        registers.setdefault(reg, value)
    # DOSBox leaves out a write that does not change its register.
    expected = []
    for tick, reg, value in emulated[start:]:
        if registers.get(reg, 0) != value:
            registers[reg] = value
            expected.append((tick, reg, value))
    captured = dro[first:]
    same = 0
    while same < min(len(captured), len(expected)) and captured[same] == expected[same][1:]:
        same += 1
    reached = expected[same - 1][0] if same else -1
    print(f'{len(captured)} writes captured, {same} the same as the emulated PC\'s '
          f'(to tick {reached}; the lens scene ended at tick {last_tick})')
    if same < len(expected) and reached < last_tick:
        sys.exit(f'FAIL: write {same} differs before tick {last_tick}: captured '
                 f'{captured[same] if same < len(captured) else "nothing"}, emulated {expected[same][1:]}')
    # Whichever machine fades first, its first differing write turns a
    # level down.
    def level(writes):
        return same < len(writes) and 0x40 <= writes[same][-2] <= 0x55
    if same < len(captured) and same < len(expected) and not (level(captured) or level(expected)):
        sys.exit(f'FAIL: the writes part at {captured[same]} (emulated {expected[same][1:]}), '
                 'neither a level register of the fade')


main()
