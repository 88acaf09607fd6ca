// The hidden name a video is written under until it is complete, and the
// clearing away of such files left by runs that were killed (SIGKILL, a
// crash, a power cut) and so never finished or removed them.
//
// The name is ".NAME.PID.part" beside NAME. When that would be longer than
// the directory allows (NAME itself may be as long as that), the middle of
// NAME gives way to "~" and a hash of the whole name, keeping its start and
// its extension: ".NAM~1a2b3c4d.avi.PID.part".
#pragma once

#include <string>

#include "host/picture/video_request.h"

namespace host {

// The temporary name for the file base_name (no directory) of process
// `pid`, at most name_max bytes long.
std::string VideoTempName(const std::string& base_name, long pid, long name_max);

// True, with the process in *pid and the video's kind in *kind, for a name
// VideoTempName makes.
bool IsVideoTempName(const std::string& name, long* pid, VideoKind* kind);

// Removes from `dir` ("" for the current directory) the temporary videos
// of processes that are no longer alive: names of our pattern, regular
// files of this user, empty or begun as a video of their kind, untouched
// for a minute (a writer in another PID namespace or on another machine
// writes every frame). Says what it removed in one line on stderr led by
// `label`; says nothing when there was nothing.
void RemoveStaleVideoTemps(const std::string& dir, const std::string& label);

}  // namespace host
