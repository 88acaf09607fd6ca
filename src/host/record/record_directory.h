// SPDX-License-Identifier: GPL-2.0-or-later
// The directory a recording goes into: taken only when it is new or empty,
// so no file of the user's is ever written over, and made with its missing
// parents, which are taken away again with a recording that is abandoned.
// The recording is made under a hidden name beside it (temp_output.h) and
// takes the directory's name when it is complete.
#pragma once

#include <string>
#include <vector>

#include "host/output/temp_output.h"

namespace host {

struct RecordDirectory {
  std::string path;                    // as given, without trailing slashes
  std::vector<std::string> made_dirs;  // made for it, outermost first
  TempOutput out;                      // the hidden directory beside it
  // Where the files go: the hidden directory; the directory itself when it
  // was there already, empty, and cannot have one beside it (a folder the
  // intro may not write in, a mount point), so it is recorded in place.
  std::string written;
};

// Whether a name is one a recording's directory holds: the frames, their
// index, the music and the music's own hidden name.
bool IsRecordingEntry(const std::string& name);

// Takes `dir` for a recording: its missing parents made, and its hidden
// directory beside it. False, with one line on stderr, for a directory that
// is a symbolic link, is not a directory, cannot be read or made, or is not
// empty; nothing is left made then. Clears away the recordings that killed
// runs left beside it.
bool ClaimRecordDirectory(const std::string& dir, RecordDirectory* claimed);

// Gives the complete recording its name: 0 or the errno (EEXIST: a file, or
// a directory that is not empty, appeared there).
int CommitRecordDirectory(RecordDirectory& claimed);

// Takes the recording away: every file of it, its hidden directory, and the
// directories the claim made, innermost first (those that are empty again).
void RemoveRecordDirectory(RecordDirectory& claimed);

}  // namespace host
