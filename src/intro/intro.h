// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry and its fixed running order.
#pragma once

namespace intro {

// Runs the whole program: start line, lens table, screens, scratch files,
// unpacking, music, the show, erasing, the end screen, the music's stop.
// Returns normally after a full run (exit code 0); every failure ends the
// program inside with its run-time error.
void IntroMain();

// For a host that ends the run early for a failure of its own (an output
// that cannot be written, which is neither a break nor a run-time error):
// erases the scratch files the program holds at this moment, so that this
// end leaves none, as a normal end does. Erases nothing before the scratch
// names have been checked free (a file under one of them may be the user's)
// and nothing after the program's own erasing.
void EraseScratchFilesHeld();

}  // namespace intro
