// SPDX-License-Identifier: GPL-2.0-or-later
// Every header of the emulated PC's own side (its clock and pacing, its
// devices' insides, the test seams, the host's hooks) includes this first.
// Code that runs on every machine (the program's folders, src/dos) is built
// with PC_CONTRACT_ONLY and may include only the machine's contract,
// pc/contract/*.h: the real PC has none of the rest.
#pragma once

#ifdef PC_CONTRACT_ONLY
#error \
    "the emulated PC's own side: code built for every machine includes only the machine's contract (pc/contract/*.h)"
#endif
