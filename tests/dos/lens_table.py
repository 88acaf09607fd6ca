#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Compares the lens table a DOS build left (LENSTAB.BIN, 3,600 bytes) with
# the one the host's doubles give: the same sampling of the ellipsoid in
# Python's IEEE doubles and the C library's sine and cosine, as the host
# builds it. Prints the cells that differ.
#   lens_table.py LENSTAB.BIN
import math
import sys


def round_half_away(v):
    whole = int(v)
    fraction = v - whole
    if fraction >= 0.5:
        whole += 1
    if fraction <= -0.5:
        whole -= 1
    return whole


def table_from_doubles():
    table = bytearray(60 * 60)
    phi = math.pi
    while phi > 0:
        theta = math.pi
        while theta > 0:
            a = round_half_away(30 * math.cos(phi) * math.sin(theta)) + 30
            b = round_half_away(24.99 * math.cos(theta)) + 30
            depth = round_half_away(30 * math.sin(phi) * math.sin(theta))
            if a < 60:
                table[a * 60 + b] = (30 - depth) // 2
            theta -= 0.035
        phi -= 0.035
    return table


def main():
    left = open(sys.argv[1], "rb").read()
    expected = table_from_doubles()
    if len(left) != len(expected):
        print(f"FAIL: the lens table has {len(left)} bytes, not {len(expected)}")
        return 1
    differing = [i for i in range(len(left)) if left[i] != expected[i]]
    for i in differing[:10]:
        print(f"FAIL: lens cell {i // 60},{i % 60} is {left[i]}, not {expected[i]}")
    return 1 if differing else 0


sys.exit(main())
