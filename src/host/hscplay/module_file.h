// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a module file and telling what it holds: a plain module, a packed
// one, or something to refuse, with the reason in plain words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hscplay {

// No module, packed or not, comes near this; anything larger is refused
// before it is read.
inline constexpr size_t kMaxFileBytes = 1 << 20;

// The whole regular file; false with the reason ("is a directory",
// "cannot be opened: permission denied", "is over the 1 MiB limit", ...).
// Opens without blocking, so a FIFO without a writer is refused, not waited on.
bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);

// Whether the name says packed (.hsp) or plain (.hsc), in any case.
bool NamedPacked(const std::string& path);
bool NamedPlain(const std::string& path);

struct Module {
  std::vector<uint8_t> bytes;  // the module as the player reads it
  bool packed = false;         // unpacked from the file
};

enum class ModuleName { kPlain, kPacked, kOther };

// A packed name is unpacked and must give a module. Any other file is taken
// as a module when it has the shape of one the tracker saves (whole
// patterns), else as packed when it is read to its last byte and unpacks to
// such a module, else, named .hsc, as a module if it passes the refusals at
// all (its last pattern cut short). False with the reason.
bool IdentifyModule(const std::vector<uint8_t>& file, ModuleName name, Module& module,
                    std::string& why);

// ReadInputFile then IdentifyModule.
bool LoadModule(const std::string& path, Module& module, std::string& why);

// A file's name as a line shows it: each byte of a control character (C0,
// DEL, C1) or of what is no UTF-8 as \xHH, so that no name moves the
// cursor, recolours the terminal or breaks a line; other characters as
// they are.
std::string ShownName(const std::string& path);

}  // namespace hscplay
