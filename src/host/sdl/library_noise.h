// SPDX-License-Identifier: GPL-2.0-or-later
// A sound library's own complaints kept off the terminal. ALSA's library
// prints its configuration errors straight to standard error (eight lines
// when there is no sound card) before SDL hands us the one failure we say
// ourselves; SDL offers no way to quiet it. So standard error is held in a
// file of memory while the device is opened, and what was written meanwhile
// goes on to standard error without the library's lines. (A process that
// dies while it is held takes what was written meanwhile with it: under a
// sanitizer, give its reports a log_path.)
#pragma once

namespace host {

struct HeldStderr {
  int saved_fd = -1;  // the real standard error, while held
  int held_fd = -1;   // what standard error writes to meanwhile
};

// Holds standard error; does nothing (the noise passes) when it cannot.
HeldStderr HoldStderr();
// Puts the real standard error back and passes on every line written while
// it was held except those that begin with `dropped_prefix`.
void ReleaseStderr(HeldStderr& held, const char* dropped_prefix);

// The prefix of every line ALSA's library prints.
inline constexpr char kAlsaLinePrefix[] = "ALSA lib ";

}  // namespace host
