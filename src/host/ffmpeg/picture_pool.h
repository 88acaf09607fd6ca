// Lossless pictures encoded side by side. Every FFV1 frame the video file
// stores is a key frame that codes the picture on its own, so several
// encoders on worker threads give, in order, exactly the packets one
// encoder would, in a fraction of the time. Used by video_encoder.cpp only.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace host {

// Opens `workers` encoders (at least one) like `settings` (its size, pixel
// format, time base, aspect and options), each on its own thread. False,
// with *cause, when one cannot be opened; nothing stays open.
bool PicturePoolOpen(const AVCodecContext& settings, int workers, std::string* cause);

// True when every slot holds a picture not yet collected: collect first.
bool PicturePoolFull();

// Hands over the next picture (copied: rgb may change at once). A repeat
// is the picture before it again, and costs no encoding.
void PicturePoolSubmit(const uint32_t* rgb, bool repeat);

// The next packet in submission order, moved into *packet, with its pts
// the picture's number. 1: a packet; 0: the next one is not ready (or
// nothing is pending) and wait was false; < 0: the encoder's error.
int PicturePoolCollect(AVPacket* packet, bool wait);

// True when pictures were submitted and not yet collected.
bool PicturePoolPending();

// Stops the threads and frees everything (harmless when not open).
void PicturePoolClose();

}  // namespace host
