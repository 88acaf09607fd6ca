// The page's music: the live session's timed OPL writes rendered on the
// page's own thread, a retrace's worth at a time, and handed to the page's
// Web Audio output (an AudioWorklet fed through its message port), which
// starts playing once it holds a few retraces of sound.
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
// Renders the music up to emulated time `until` plus the sound's latency
// (every write due by then is in the queue) and hands it to the output.
void WebSoundRenderUntil(pc::EmuTime until);
// A hidden tab: the output stops where it is; the next render goes on
// from there.
void WebSoundHold();
// Silences the output at once; the page's audio stays for the next run.
void WebSoundClose();
void WebSoundWriteFigures(std::FILE* file);

}  // namespace host
