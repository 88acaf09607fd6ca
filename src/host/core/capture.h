// The host's taps on the AdLib card: every register write, stamped with the
// emulated time, recorded as audio (WAV), a text log, VGM and DRO. The music
// kit's observer tells the captures its ticks and the song's loop.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Empty paths are not recorded.
struct CaptureOptions {
  std::string wav_path, opl_log_path, vgm_path, dro_path;
};

// Attaches to the AdLib card and to the music kit's observer; false (with a
// message on stderr) when a file cannot be created or the card has no room
// for another listener. Never overwrites an existing file: an existing path
// is an error.
bool StartCapture(const CaptureOptions& options);
// Renders audio up to pc::Now() and closes every file (called once at program end).
void FinishCapture();

}  // namespace host
