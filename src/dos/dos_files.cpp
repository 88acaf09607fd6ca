// SPDX-License-Identifier: GPL-2.0-or-later
// DOS file services in the current directory, through INT 21h. DOS itself
// compares names without regard to case and keeps one spelling of a name.
#include "dos/services.h"
#include "pc/contract/files.h"

namespace pc {
namespace {

constexpr uint16_t kFailedOnCriticalError = 83;  // INT 24h answered "fail"
constexpr uint16_t kFirstCriticalError = 19;     // write-protected disk ...
constexpr uint16_t kLastCriticalError = 31;      // ... general failure
constexpr uint16_t kDeviceErrorBase = 150;
constexpr uint16_t kGeneralFailure = kLastCriticalError - kFirstCriticalError;
constexpr size_t kLongestName = 127;
constexpr uint16_t kPieceBytes = 0x8000;  // an offset 0-15 plus this stays in one segment
// FindFirst: read-only files always, hidden, system and directories too.
constexpr uint16_t kEveryEntry = 0x16;
constexpr size_t kFoundNameOffset = 0x1E;

// The name, terminated, where DS:DX reaches it (the stack lies in the
// first 64 KB).
struct NameCopy {
  char text[kLongestName + 1];
};

bool CopyName(const char* name, NameCopy& copy) {
  size_t n = 0;
  for (; name[n]; ++n) {
    if (n == kLongestName) return false;
    copy.text[n] = name[n];
  }
  copy.text[n] = '\0';
  g_dos_registers.ds = dos::SegmentOf(copy.text);
  g_dos_registers.edx = dos::OffsetOf(copy.text);
  return true;
}

uint16_t ErrorNumber() {
  // The critical error says what happened where DOS then returns a plainer
  // code (FreeDOS: 5, access denied, after a write-protected disk).
  if (g_dos_critical_error != dos::kNoCriticalError) return kDeviceErrorBase + g_dos_critical_error;
  uint16_t error = static_cast<uint16_t>(g_dos_registers.eax);
  if (error == kFailedOnCriticalError) return kDeviceErrorBase + kGeneralFailure;
  if (error >= kFirstCriticalError && error <= kLastCriticalError)
    return static_cast<uint16_t>(kDeviceErrorBase + error - kFirstCriticalError);
  return error;
}

// The call's outcome as the program wants it; a break asked for meanwhile
// ends the program here.
uint16_t Outcome(bool ok) {
  const uint16_t error = ok ? kDosOk : ErrorNumber();
  dos::CheckBreak();
  return error;
}

uint16_t OpenByName(uint16_t ax, uint16_t attributes, const char* name, DosHandle* handle) {
  NameCopy copy;
  if (!CopyName(name, copy)) return kDosPathNotFound;
  g_dos_registers.ecx = attributes;
  const bool ok = dos::Int21(ax);
  if (ok) *handle = static_cast<DosHandle>(g_dos_registers.eax & 0xFFFF);
  return Outcome(ok);
}

// Reads or writes in pieces that stay within one segment each.
uint16_t Transfer(uint16_t ax, DosHandle handle, uint8_t* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  while (*done < count) {
    const uint16_t left = static_cast<uint16_t>(count - *done);
    const uint16_t piece = left < kPieceBytes ? left : kPieceBytes;
    g_dos_registers.ebx = static_cast<uint16_t>(handle);
    g_dos_registers.ecx = piece;
    g_dos_registers.ds = dos::SegmentOf(buffer + *done);
    g_dos_registers.edx = dos::OffsetOf(buffer + *done);
    if (!dos::Int21(ax)) return Outcome(false);
    const uint16_t moved = static_cast<uint16_t>(g_dos_registers.eax);
    *done = static_cast<uint16_t>(*done + moved);
    if (moved < piece) break;
  }
  return Outcome(true);
}

}  // namespace

uint16_t DosCreate(const char* name, DosHandle* handle) {
  return OpenByName(0x3C00, 0, name, handle);
}

uint16_t DosOpenRead(const char* name, DosHandle* handle) {
  return OpenByName(0x3D00, 0, name, handle);
}

uint16_t DosRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  return Transfer(0x3F00, handle, static_cast<uint8_t*>(buffer), count, done);
}

uint16_t DosWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  return Transfer(0x4000, handle, static_cast<uint8_t*>(const_cast<void*>(buffer)), count, done);
}

uint16_t DosClose(DosHandle handle) {
  g_dos_registers.ebx = static_cast<uint16_t>(handle);
  return Outcome(dos::Int21(0x3E00));
}

uint16_t DosErase(const char* name) {
  NameCopy copy;
  if (!CopyName(name, copy)) return kDosPathNotFound;
  return Outcome(dos::Int21(0x4100));
}

int DosEntriesNamed(const char* name, DosEntryName (&entries)[kDosEntriesListed]) {
  static uint8_t transfer_area[128];  // DOS's find area, in the first 64 KB
  g_dos_registers.ds = dos::SegmentOf(transfer_area);
  g_dos_registers.edx = dos::OffsetOf(transfer_area);
  dos::Int21(0x1A00);
  NameCopy copy;
  if (!CopyName(name, copy)) return 0;
  g_dos_registers.ecx = kEveryEntry;
  const bool found = dos::Int21(0x4E00);
  dos::CheckBreak();
  if (!found) return 0;  // no more files, or a name DOS cannot look for
  const char* spelled = reinterpret_cast<const char*>(transfer_area + kFoundNameOffset);
  size_t n = 0;
  for (; n + 1 < sizeof entries[0].text && spelled[n]; ++n) entries[0].text[n] = spelled[n];
  entries[0].text[n] = '\0';
  return 1;
}

}  // namespace pc
