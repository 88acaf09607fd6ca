// SPDX-License-Identifier: GPL-2.0-or-later
// Lossless pictures encoded on a thread of their own, so that the coding
// of one picture overlaps the emulation of the next; the FFV1 encoder
// codes each picture in slices on threads of its own as well. Pictures wait
// in a small ring of slots. Every FFV1 encoder holds an output buffer of
// about 160 bytes a pixel (40 MB at 640×400), which is why there is one
// encoder, not one a core. Used by ffmpeg_encoder.cpp only.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace host {

// Starts the thread for `codec`, an opened FFV1 encoder, which the pool
// uses from then on and the caller frees after PicturePoolClose. False,
// with *cause, when it cannot; nothing stays open.
bool PicturePoolOpen(AVCodecContext* codec, std::string* cause);

// True when every slot holds a picture not yet collected: collect first.
bool PicturePoolFull();

// Hands over the next picture (copied: rgb may change at once). A repeat
// is the picture before it again, and costs no encoding (rgb unused).
// False, taking nothing, when there is no memory for the copy.
bool PicturePoolSubmit(const uint32_t* rgb, bool repeat);

// The next packet in submission order, moved into *packet, with its pts
// the picture's number. 1: a packet; 0: the next one is not ready (or
// nothing is pending) and wait was false; < 0: the encoder's error.
int PicturePoolCollect(AVPacket* packet, bool wait);

// True when pictures were submitted and not yet collected.
bool PicturePoolPending();

// Stops the thread and frees what the pool holds (harmless when not open).
void PicturePoolClose();

}  // namespace host
