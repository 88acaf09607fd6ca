// The one host file a page has: the live run's figures, written by the
// live session at its end and handed to the page's script as they are
// written (as the file descriptor kPageFiguresFd of the script's fd_write).
#pragma once

namespace host {

inline constexpr char kPageFiguresPath[] = "/page/figures.tsv";
inline constexpr int kPageFiguresFd = 3;

}  // namespace host
