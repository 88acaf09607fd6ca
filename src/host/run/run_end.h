// SPDX-License-Identifier: GPL-2.0-or-later
// How the intro's host ends: its own exit codes, and the one end for a failure of the host.
#pragma once

namespace host {

// An output, a device or a resource of the host failed (said on stderr).
inline constexpr int kHostFailureExitCode = 1;
// The command line was refused: EX_USAGE, apart from every run-time error's
// number (002 is a file not found).
inline constexpr int kUsageExitCode = 64;

// The end of a run whose host failed, once the failure has been said: the
// program's scratch files erased (this end is neither a break nor a
// run-time error, which leave them), then exit code kHostFailureExitCode
// through the exit hooks, which silence the music, close the screen and
// finish the other outputs. Every output's failure during the run ends here.
[[noreturn]] void StopTheRun();

// Adds an exit hook of the host (pc::AddExitHook); false, said, when the
// machine has no room left for one.
[[nodiscard]] bool AddHostExitHook(void (*hook)());

}  // namespace host
