// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/output/program_name.h"

#include <cstdio>

namespace host {
namespace {

// Leads messages on stderr with one shared name, read afresh at each call.
const char* g_program_name = "vitreous";

}  // namespace

void SetProgramName(const char* name) {
  g_program_name = name;
}

const char* ProgramName() {
  return g_program_name;
}

// `line` is an argument, not the format, so a "%" in it prints unchanged.
void Say(const char* line) {
  std::fprintf(stderr, "%s: %s\n", g_program_name, line);
}

}  // namespace host
