// SPDX-License-Identifier: GPL-2.0-or-later
// Any moment of a song, exactly: the machine is started afresh and the song
// played silently from its start to the moment asked, its writes rendered
// by a chip of its own, so that the chip then stands as an uninterrupted
// play has it there (envelopes and phases included), and the machine and
// the music kit stand ready to play on from that moment.
#pragma once

#include "host/hscplay/module_file.h"
#include "hsc/hsc_length.h"
#include "opl2/opl2.h"
#include "pc/clock.h"

namespace hscplay {

// From song time 0 to `target` (emulated time = song time afterwards; for a
// target within the start-up writes, the end of those); the caller has taken
// its own listeners off the AdLib card meanwhile, or they hear the silent
// play too. `chip` gets the chip at sample SampleAtTime(pc::Now()), its
// sample_count.
void PlaySilentlyTo(const Module& module, const hsc::HscSongLength& length, pc::EmuTime end_ps,
                    pc::EmuTime target, opl::Opl2& chip);

// The song time of the row `delta` rows after (or before) the one playing
// at song time `now`, as the song plays from its start; 0 before its first.
pc::EmuTime RowTime(const Module& module, pc::EmuTime now, int delta);

}  // namespace hscplay
