// SPDX-License-Identifier: GPL-2.0-or-later
// The page's query as the host's options, read once by the program for the
// page and for itself: "?pace=frame&esc-after-frames=300" is --pace frame
// --esc-after-frames 300. Names and values are percent-decoded ("+" is a
// blank); each name may come once; the values follow the window's rules
// (pace machine or frame; mute alone, =1 or =0; dac on or off; esc-at a
// plain decimal of seconds from 0 to 1000000; esc-after-frames a whole
// number from 1 to 70000000, the two not together). The window's outputs and its headless
// run are not available in the page.
#pragma once

#include <optional>
#include <string>

#include "host/run/options.h"

namespace host {

// The options of a query (with or without its leading "?"); nullopt with a
// one-line message in *error when the query asks for what the page does
// not have or gives a value it cannot take.
std::optional<Options> ParsePageQuery(const std::string& query, std::string* error);

}  // namespace host
