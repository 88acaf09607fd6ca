// The player's keys, from the bytes a terminal in raw mode sends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hscplay {

// kInterrupt: Ctrl+C, read as a key while the terminal is raw; it ends the
// program as SIGINT does. kStop: Ctrl+Z, which stops the program as SIGTSTP
// does.
enum class Key {
  kPause,
  kPreviousOrder,
  kNextOrder,
  kPreviousFile,
  kNextFile,
  kQuit,
  kInterrupt,
  kStop
};

struct KeyDecoder {
  std::string pending;  // an escape sequence begun but not yet complete
};

// Decodes what arrived; an incomplete escape sequence waits in `pending`.
void DecodeKeys(KeyDecoder& decoder, const char* bytes, size_t count, std::vector<Key>& keys);
// Called when no more bytes came for a while: a lone Esc waiting is the Esc
// key (quit); any other unfinished sequence is dropped.
void FlushKeys(KeyDecoder& decoder, std::vector<Key>& keys);

}  // namespace hscplay
