// SPDX-License-Identifier: GPL-2.0-or-later
// The one host file a page has: the live run's figures, written by the
// live session at its end to the file INTRO_LIVE_STATS names (the page's
// script gives the program that one variable) and handed to the script as
// they are written (as the file descriptor kPageFiguresFd of its fd_write).
#pragma once

namespace host {

inline constexpr char kPageFiguresPath[] = "/page/figures.tsv";
inline constexpr int kPageFiguresFd = 3;

}  // namespace host
