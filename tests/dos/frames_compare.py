#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Every frame DOSBox captured of the mode-13h show against the emulated
PC's frames (both as raw 320x200 RGB): each must be one of them, or a
picture in mid-drawing whose every colour is that of a few consecutive ones
(DOSBox shows each line as it stands when the beam reaches it, and the
program may draw several frames meanwhile), taken in the show's order. Colours are compared as the DAC's 6-bit values (the two
spread them to 8 bits in their own ways).

usage: frames_compare.py CAPTURED.rgb EMULATED.rgb
"""
import mmap
import sys

FRAME = 320 * 200 * 3
SPAN = 8  # frames the program may draw while DOSBox shows one
SIX_BITS = bytes(v >> 2 for v in range(256))
ONES = int.from_bytes(b'\x01' * FRAME, 'little')


def frames(path):
    with open(path, 'rb') as f:
        data = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
    if len(data) % FRAME:
        sys.exit(f'{path}: not whole frames')
    return [data[i:i + FRAME].translate(SIX_BITS) for i in range(0, len(data), FRAME)]


def differs(a, b):
    """1 in each byte where a and b differ (the values are below 64)."""
    x = int.from_bytes(a, 'little') ^ int.from_bytes(b, 'little')
    # Bits 1-5 of each byte down to its bit 0, none from the next byte.
    return (x | x >> 1 | x >> 2 | x >> 3 | x >> 4 | x >> 5) & ONES


def main():
    captured = frames(sys.argv[1])
    emulated = frames(sys.argv[2])
    index = {}
    for i, frame in enumerate(emulated):
        index.setdefault(frame, i)
    at = 0  # the show's progress: no frame comes from before it
    exact = mixed = 0
    for n, frame in enumerate(captured):
        if frame in index and index[frame] >= at:
            at = index[frame]
            exact += 1
            continue
        if frame in index:  # the same picture shown again later in the show
            later = [i for i, e in enumerate(emulated[at:], at) if e == frame]
            if later:
                at = later[0]
                exact += 1
                continue
        masks = {}
        for k in range(at, len(emulated) - 1):
            common = -1
            for j in range(k, min(k + SPAN, len(emulated))):
                if j not in masks:
                    masks[j] = differs(frame, emulated[j])
                common &= masks[j]
                if common == 0:
                    break
            if common == 0:
                at = k
                mixed += 1
                break
        else:
            sys.exit(f'FAIL: captured frame {n} is none of the emulated frames from {at} on, '
                     f'nor a mix of up to {SPAN} consecutive ones')
    print(f'{len(captured)} frames captured: {exact} emulated frames, {mixed} in mid-drawing')


main()
