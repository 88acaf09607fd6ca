// SPDX-License-Identifier: GPL-2.0-or-later
// The page's music: the live session's timed OPL writes handed, a retrace's
// worth at a time, to the page's Web Audio output (an AudioWorklet fed
// through its message port), which renders them with a chip of its own and
// starts playing once it may play a few retraces of sound.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/sound/live_sound.h"
#include "pc/clock.h"

namespace host {

// The page's output holds this much before it starts to play: enough to
// ride over a late wake-up of the page's thread.
inline constexpr int kWebPrebufferMs = 30;

// LiveScreen's open_sound and start_sound.
bool WebSoundOpen(OplWriteQueue* queue, ChipOutput output);
void WebSoundStart();
// Hands the output the queued writes and lets it play up to emulated time
// `until` plus the sound's latency (every write due by then is in the queue).
void WebSoundRenderUntil(pc::EmuTime until);
// A hidden tab: the output stops where it is; the next render goes on
// from there.
void WebSoundHold();
// Silences the output at once; the page's audio stays for the next run.
void WebSoundClose();
void WebSoundWriteFigures(std::FILE* file);

}  // namespace host
