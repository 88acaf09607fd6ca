// SPDX-License-Identifier: GPL-2.0-or-later
// A program started with standard input, output or error closed would hand
// that number to the next file it opens, and its console lines would land
// in that file. Called first thing in a host's main, before anything opens.
#pragma once

namespace host {

// Reopens each of descriptors 0, 1 and 2 that is closed onto /dev/null,
// the wrong way round (output read-only, input write-only), so the number is
// taken and the stream still fails as a closed one does: a start line to a
// closed standard output is still a failed write. False (nothing to say it
// on) when /dev/null cannot be opened.
bool ReopenClosedStandardDescriptors();

}  // namespace host
