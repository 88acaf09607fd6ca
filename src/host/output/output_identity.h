// SPDX-License-Identifier: GPL-2.0-or-later
// Where a run's outputs land, checked before anything is made: what already
// stands at an output's name, and whether two names lead to one file however
// they are spelt. The intro and hscplay refuse through these the same way.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host {

// What stands at a path, a last symbolic link not followed. kNothing also
// when the path cannot be examined: making the file will then say why.
enum class PathOccupant {
  kNothing,
  kRegularFile,
  kDirectory,
  kSymbolicLink,
  kFifo,
  kCharacterDevice,
  kBlockDevice,
  kSocket,
};
PathOccupant OccupantOf(const std::string& path);
// "a directory", "a character device", ... ("" for kNothing, "a file" for a
// regular file).
const char* OccupantText(PathOccupant occupant);
// Why an output is not made at `path`, which something holds already:
// "x.vgm exists; not replaced", or, for what is not a regular file, what it
// is ("x.vgm is a FIFO, not a regular file; not replaced"); `shown`, when
// given, names the path.
std::string NotReplacedText(const std::string& path, const std::string& shown = {});

// Two paths of a run: `first` and `second` index the lists given.
struct PathClash {
  size_t first;
  size_t second;
  bool inside;  // first lies inside the directory second (else: one file)
};

// The first two outputs that are one file (one device and inode, or one path
// once resolved: "q.avi", "./q.avi", its absolute path, through a link to its
// directory), or where one would lie inside the other (a file in --record's
// directory, "a" beside "a/s.vgm"). nullopt when every output is apart.
std::optional<PathClash> FindOutputClash(const std::vector<std::string>& outputs);

// The first output that is one of the inputs, by the same measure (first: the
// output's index, second: the input's). An input that does not exist matches
// nothing.
std::optional<PathClash> FindOutputAmongInputs(const std::vector<std::string>& outputs,
                                               const std::vector<std::string>& inputs);

}  // namespace host
