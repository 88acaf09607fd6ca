// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's disk in a page: the DOS file services of the machine's contract
// (pc/contract/files.h) over a directory held in memory (a page has no file
// system of its own). It starts empty with each run of the program and
// keeps the rules of the native build's disk: DOS names without a path,
// found without regard to case, handles from 5 up, at most 15 open files,
// and the fault seam of pc/test_seams.h. Two entries that answer to one
// name, which the native disk refuses, cannot arise: every entry here is
// the program's own.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pc/contract/files.h"
#include "pc/devices.h"
#include "pc/test_seams.h"

namespace pc {
namespace {

constexpr int kFirstHandle = 5;
constexpr int kMaxOpenFiles = 15;

// Only this disk makes its entries, and a new one only under a name no
// other answers to: no two entries ever answer to one name here.
struct Entry {
  std::string name;  // as created
  std::vector<uint8_t> bytes;
  bool listed = true;  // false once erased; its open files still read it,
                       // and it goes with the run (each play is a new one)
};

struct OpenFile {
  Entry* entry = nullptr;
  size_t position = 0;
  std::string name;  // as the program gave it, for the fault seam
};

struct DiskState {
  std::vector<std::unique_ptr<Entry>> entries;  // the erased ones too
  OpenFile files[kMaxOpenFiles];
  DosFaultHook fault_hook = nullptr;
};
DiskState g_disk;

bool Iequal(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    const char ca = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
    const char cb = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
    if (ca != cb) return false;
  }
  return *a == *b;
}

bool IsPlainName(const char* name) {
  return name[0] != '\0' && std::strpbrk(name, "/\\") == nullptr && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0;
}

// The entry the name reaches; nullptr: none.
Entry* EntryNamed(const char* name) {
  for (const auto& entry : g_disk.entries)
    if (entry->listed && Iequal(entry->name.c_str(), name)) return entry.get();
  return nullptr;
}

uint16_t Fault(DosOp op, const char* name) {
  return g_disk.fault_hook ? g_disk.fault_hook(op, name) : kDosOk;
}

OpenFile* FileOf(DosHandle handle) {
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles || !g_disk.files[slot].entry) return nullptr;
  return &g_disk.files[slot];
}

uint16_t Attach(Entry* entry, const char* name, DosHandle* handle) {
  for (int slot = 0; slot < kMaxOpenFiles; ++slot) {
    if (!g_disk.files[slot].entry) {
      g_disk.files[slot] = OpenFile{entry, 0, name};
      *handle = kFirstHandle + slot;
      return kDosOk;
    }
  }
  return kDosTooManyOpenFiles;
}

}  // namespace

int DosEntriesNamed(const char* name, DosEntryName (&entries)[kDosEntriesListed]) {
  const Entry* entry = IsPlainName(name) ? EntryNamed(name) : nullptr;
  if (!entry) return 0;
  const size_t n = std::min(entry->name.size(), sizeof entries[0].text - 1);
  std::memcpy(entries[0].text, entry->name.data(), n);
  entries[0].text[n] = '\0';
  return 1;
}

uint16_t DosCreate(const char* name, DosHandle* handle) {
  if (uint16_t e = Fault(DosOp::kCreate, name)) return e;
  if (!IsPlainName(name)) return kDosPathNotFound;
  Entry* entry = EntryNamed(name);
  if (entry) {
    entry->bytes.clear();
  } else {
    g_disk.entries.push_back(std::make_unique<Entry>());
    entry = g_disk.entries.back().get();
    entry->name = name;
  }
  return Attach(entry, name, handle);
}

uint16_t DosOpenRead(const char* name, DosHandle* handle) {
  if (uint16_t e = Fault(DosOp::kOpen, name)) return e;
  if (!IsPlainName(name)) return kDosPathNotFound;
  Entry* entry = EntryNamed(name);
  if (!entry) return kDosFileNotFound;
  return Attach(entry, name, handle);
}

uint16_t DosRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  OpenFile* file = FileOf(handle);
  if (!file) return kDosInvalidHandle;
  if (uint16_t e = Fault(DosOp::kRead, file->name.c_str())) return e;
  const std::vector<uint8_t>& bytes = file->entry->bytes;
  const size_t left = bytes.size() > file->position ? bytes.size() - file->position : 0;
  const size_t n = count < left ? count : left;
  std::memcpy(buffer, bytes.data() + file->position, n);
  file->position += n;
  *done = static_cast<uint16_t>(n);
  return kDosOk;
}
uint16_t DosWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  OpenFile* file = FileOf(handle);
  if (!file) return kDosInvalidHandle;
  const uint16_t fault = Fault(DosOp::kWrite, file->name.c_str());
  if (fault == kDosShortWrite) return kDosOk;
  if (fault) return fault;
  std::vector<uint8_t>& bytes = file->entry->bytes;
  const auto* from = static_cast<const uint8_t*>(buffer);
  if (bytes.size() < file->position + count) bytes.resize(file->position + count);
  std::memcpy(bytes.data() + file->position, from, count);
  file->position += count;
  *done = count;
  return kDosOk;
}

uint16_t DosClose(DosHandle handle) {
  OpenFile* file = FileOf(handle);
  if (!file) return kDosInvalidHandle;
  const uint16_t fault = Fault(DosOp::kClose, file->name.c_str());
  *file = OpenFile{};
  return fault;
}

uint16_t DosErase(const char* name) {
  if (uint16_t e = Fault(DosOp::kErase, name)) return e;
  if (!IsPlainName(name)) return kDosPathNotFound;
  Entry* entry = EntryNamed(name);
  if (!entry) return kDosFileNotFound;
  entry->listed = false;
  return kDosOk;
}

void SetDosFaultHook(DosFaultHook hook) {
  g_disk.fault_hook = hook;
}

void ResetDos() {
  for (OpenFile& file : g_disk.files) file = OpenFile{};
  g_disk.fault_hook = nullptr;
}

}  // namespace pc
