// SPDX-License-Identifier: GPL-2.0-or-later
// Every output of the host is written under a hidden name beside its own and
// takes its name only when whole: a run that is killed (SIGKILL, a crash, a
// power cut) leaves nothing under the name asked for, so the next run with
// the same names starts as if it had never been. What such a run left under
// the hidden names is cleared away by the next run that writes there.
//
// The name is ".NAME.PID.part" beside NAME. When that would be longer than
// the directory allows (NAME itself may be as long as that), the middle of
// NAME gives way to "~" and a hash of the whole name, keeping its start and
// its extension: ".NAM~1a2b3c4d.avi.PID.part". While it is being written the
// writer holds a lock on it (flock), which tells a run in another PID
// namespace that it is still in use.
#pragma once

#include <string>

namespace host {

// The temporary name for the file base_name (no directory) of process
// `pid`, at most name_max bytes long.
std::string TempOutputName(const std::string& base_name, long pid, long name_max);

// True, with the process in *pid and the output's name (as far as it was
// kept, its extension always) in *output_name, for a name TempOutputName
// makes.
bool IsTempOutputName(const std::string& name, long* pid, std::string* output_name);

// How an output may take its name.
enum class AtItsName {
  kNothing,         // only where nothing stands, nothing replaced
  kRegularFile,     // over a regular file standing there (hscplay --force)
  kEmptyDirectory,  // a directory, over an empty directory standing there
};

// An output on its way to its name.
struct TempOutput {
  std::string path;       // the name asked for
  std::string temp_path;  // where it is written meanwhile
  int fd = -1;            // open for writing, locked; -1 for a directory's
  int lock_fd = -1;       // a directory's, held for its lock
  AtItsName at_name = AtItsName::kNothing;
  bool directory = false;
  // When the name asked for was taken meanwhile, another one to try (the
  // next free numbered name); "" or nullptr: none. The commit tries a few.
  std::string (*another_name)() = nullptr;
};

// Creates the temporary file of `path`: 0, or the errno (EEXIST: something
// stands at path and `at_name` does not allow it). Nothing is made on failure.
int TempOutputCreate(TempOutput& out, const std::string& path, AtItsName at_name);

// The same for a directory (a recording's).
int TempOutputCreateDirectory(TempOutput& out, const std::string& path, AtItsName at_name);

// Closes the file and gives it its name, never over anything that appeared
// there meanwhile (or the first free one `another_name` offers, left in
// `path`): 0, or the errno (EEXIST: a file of that name appeared), with the
// temporary file taken away (a directory is left to the caller, to empty
// and discard).
int TempOutputCommit(TempOutput& out);

// Closes and takes the temporary file away (a directory: once it is empty).
void TempOutputDiscard(TempOutput& out);

// Whether a temporary directory of a dead run holds only what one of ours
// holds (the names of its entries, each a regular file).
using TempEntryCheck = bool (*)(const std::string& entry_name);

// Removes from `dir` ("" for the current directory, else ending in '/') the
// temporary outputs of processes that are no longer alive: names of our
// pattern, of this user, not locked, untouched for a minute (a writer in
// another PID namespace or on another machine changes its file as it goes),
// and either a regular file empty or begun as the kind its name says (a
// video, WAV, VGM, DRO or register log; any of them for another extension),
// or a directory whose every entry `directory_entries` accepts (nullptr: no
// directory is taken away). Says what it removed in one line on stderr led by
// `label`; says nothing when there was nothing.
void RemoveStaleTempOutputs(const std::string& dir, const std::string& label,
                            TempEntryCheck directory_entries = nullptr);

// The directory part of `path`, with its slash ("" for the current one).
std::string DirectoryOf(const std::string& path);

}  // namespace host
