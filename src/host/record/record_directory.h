// The directory a recording goes into: taken only when it is new or empty,
// so no file of the user's is ever written over, and made with its missing
// parents, which are taken away again with a recording that is abandoned.
#pragma once

#include <string>
#include <vector>

namespace host {

struct RecordDirectory {
  std::string path;                    // as given, without trailing slashes
  std::vector<std::string> made_dirs;  // made for it, outermost first
};

// Takes `dir` for a recording, making it (and its missing parents) when it
// is missing. False, with one line on stderr, for a directory that is a
// symbolic link, is not a directory, cannot be read or made, or is not
// empty; nothing is left made then.
bool ClaimRecordDirectory(const std::string& dir, RecordDirectory* claimed);

// Removes the directories the claim made, innermost first (those that are
// empty again).
void RemoveMadeDirectories(RecordDirectory& claimed);

}  // namespace host
