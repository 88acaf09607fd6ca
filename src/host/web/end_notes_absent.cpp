// SPDX-License-Identifier: GPL-2.0-or-later
// The page has no current directory of its own and its standard output is
// the browser's console: the host's notes on a run's end have nothing to
// say there, and the page carries none of their code.
#include "host/run/end_notes.h"

namespace host {

bool AddEndNotes() {
  return true;
}

}  // namespace host
