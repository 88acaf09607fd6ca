// SPDX-License-Identifier: GPL-2.0-or-later
// make_song SCORE OUT.hsc: builds the HSC-Tracker module from its text score.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "song_score.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_song SCORE OUT.hsc\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_song: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  song::Score score;
  song::ScoreError error;
  if (!song::ParseScore(text.str(), &score, &error)) {
    std::fprintf(stderr, "%s:%d: %s\n", argv[1], error.line, error.message.c_str());
    return 1;
  }
  std::vector<uint8_t> module = song::BuildModule(score);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(module.data()),
            static_cast<std::streamsize>(module.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_song: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
