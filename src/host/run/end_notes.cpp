// SPDX-License-Identifier: GPL-2.0-or-later
// The host's notes beside the end of a run.
#include "host/run/end_notes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "host/output/program_name.h"
#include "host/run/run_end.h"
#include "pc/dos_files.h"
#include "pc/host_hooks.h"
#include "pc/machine.h"

namespace host {
namespace {

void SayEndNotes() {
  // The start line and a run-time error's line go there: lost, the end
  // would be silent.
  if (pc::ConsoleWriteFailed()) Say("cannot write to standard output");
  if (pc::RunErrorRaised() != pc::kDosAccessDenied) return;
  // Otherwise the refusal was a file's own (one of the user's, say).
  if (::faccessat(AT_FDCWD, ".", W_OK, AT_EACCESS) == 0) return;
  const int why = errno;
  if (why != EACCES && why != EPERM && why != EROFS) return;
  char here[PATH_MAX];
  std::fprintf(stderr,
               "%s: the current directory %s cannot be written (%s); the show writes its scratch "
               "files there\n",
               ProgramName(), ::getcwd(here, sizeof here) ? here : "(unnamed)", std::strerror(why));
}

}  // namespace

bool AddEndNotes() {
  return AddHostExitHook(SayEndNotes);
}

}  // namespace host
