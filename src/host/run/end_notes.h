// SPDX-License-Identifier: GPL-2.0-or-later
// What the host adds on standard error to an end whose cause the program's
// own output cannot give.
#pragma once

namespace host {

// Adds, as one of the run's first exit hooks (so that it runs late, after
// the outputs have had their say), the lines for a standard output that
// could not be written and for a run-time error 005 from a current
// directory that cannot be written, which they name. False, said, when no
// place is left for it. The page, which has neither, takes none.
[[nodiscard]] bool AddEndNotes();

}  // namespace host
