// SPDX-License-Identifier: GPL-2.0-or-later
// The host's taps on the AdLib card. Each write reaches every open writer at
// its emulated time: the WAV renders the synthesizer up to that time first,
// the log notes the music tick, VGM and DRO turn the time gaps into waits.
// Here: which outputs are open, the end time, and what a lost output does.
#include "host/capture/capture.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/capture/capture_file.h"
#include "host/capture/dro_writer.h"
#include "host/capture/opl_log_writer.h"
#include "host/capture/vgm_writer.h"
#include "host/capture/wav_writer.h"
#include "host/output/output_identity.h"
#include "host/output/program_name.h"
#include "host/sound/sample_time.h"
#include "music/music.h"
#include "opl2/opl2.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"

namespace host {
namespace {

constexpr int64_t kMsPerSecond = 1'000;

struct CaptureState {
  bool active;
  bool finishing;         // inside FinishCapture: failures are no longer told to on_failure
  bool failed;            // an output was lost
  bool failure_told;      // on_failure has been called
  bool dro_codemap_full;  // said once
  uintptr_t generation;   // the listener of the current capture carries it
  int64_t tick;
  pc::EmuTime end_time;  // nothing after it is recorded
  void (*on_failure)();
  WavWriter wav;
  OplLogWriter log;
  VgmWriter vgm;
  DroWriter dro;
};
CaptureState g_capture;

// Every output, in the order they are made and finished.
CaptureFile* const kFiles[] = {&g_capture.wav.file, &g_capture.log.file, &g_capture.vgm.file,
                               &g_capture.dro.file};

// An output that cannot be finished leaves nothing under its name. The first
// loss during the run is handed to on_failure, which may end the program:
// everything else must be in order by then.
void LoseOutput(CaptureFile& file, const char* cause) {
  CaptureFileRemove(file);
  std::fprintf(stderr, "%s: cannot write %s: %s\n", ProgramName(), file.path.c_str(), cause);
  g_capture.failed = true;
  if (g_capture.active && !g_capture.finishing && !g_capture.failure_told && g_capture.on_failure) {
    g_capture.failure_told = true;
    g_capture.on_failure();
  }
}

// An output that holds all its format can: it ends there, whole, and the
// run goes on. Said once.
void SayFull(CaptureFile& file, const char* format, int64_t units, int64_t units_per_second) {
  if (file.full_told) return;
  file.full_told = true;
  const int64_t s = units / units_per_second;
  std::fprintf(stderr, "%s: %s ends at %lld:%02lld:%02lld, the longest a %s file can hold\n",
               ProgramName(), file.path.c_str(), static_cast<long long>(s / 3600),
               static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60), format);
}

// The outcome of a writer's call: a cause loses its output.
void Check(CaptureFile& file, const char* cause) {
  if (cause) LoseOutput(file, cause);
}

void CloseOutput(CaptureFile& file) {
  if (CaptureFileIsOpen(file)) Check(file, CaptureFileClose(file));
}

int64_t ChipSampleAt(pc::EmuTime t) {
  return SampleAtTime(t, opl::kOplRateHz);
}

int64_t MsAt(pc::EmuTime t) {
  return t / (pc::kPsPerSecond / kMsPerSecond);
}

// The time the capture stands at: now, or its end once that is past.
pc::EmuTime CaptureNow() {
  const pc::EmuTime now = pc::Now();
  return now < g_capture.end_time ? now : g_capture.end_time;
}

// ---- the listener

void OnOplWrite(void* context, pc::EmuTime time, uint8_t reg, uint8_t value) {
  if (!g_capture.active || reinterpret_cast<uintptr_t>(context) != g_capture.generation) return;
  if (time > g_capture.end_time) return;
  CaptureState& c = g_capture;
  if (CaptureFileIsOpen(c.wav.file)) {
    Check(c.wav.file, WavRenderTo(c.wav, ChipSampleAt(time)));
    WavWrite(c.wav, reg, value);
  }
  if (CaptureFileIsOpen(c.log.file))
    Check(c.log.file, OplLogWrite(c.log, c.tick, reg, value, ChipSampleAt(time)));
  if (CaptureFileIsOpen(c.wav.file) && c.wav.full)
    SayFull(c.wav.file, "WAV", c.wav.max_samples, WavRateHz(c.wav));
  if (CaptureFileIsOpen(c.vgm.file) && !VgmWrite(c.vgm, SampleAtTime(time, kVgmRateHz), reg, value))
    SayFull(c.vgm.file, "VGM", kVgmMaxSamples, kVgmRateHz);
  if (!CaptureFileIsOpen(c.dro.file)) return;
  const DroWritten dro = DroWrite(c.dro, MsAt(time), reg, value);
  if (dro == DroWritten::kFileFull) SayFull(c.dro.file, "DRO", kDroMaxMs, kMsPerSecond);
  if (dro == DroWritten::kCodemapFull && !c.dro_codemap_full) {
    std::fprintf(stderr, "%s: DRO codemap full, register %02X not recorded\n", ProgramName(), reg);
    c.dro_codemap_full = true;
  }
}

// ---- the music kit's observer

void OnMusicTick(void*, int64_t tick) {
  g_capture.tick = tick;
}

void OnSongLoop(void*) {
  if (!g_capture.active || !CaptureFileIsOpen(g_capture.vgm.file) || pc::Now() > g_capture.end_time)
    return;
  VgmMarkLoop(g_capture.vgm, SampleAtTime(CaptureNow(), kVgmRateHz));
}

constexpr music::MusicObserver kMusicObserver = {nullptr, OnMusicTick, OnSongLoop};

// Creates the file of an output, which must not exist yet (unless at_name
// allows it); nothing for an empty path. `shown` names it in messages.
bool CreateNew(CaptureFile& file, const std::string& path, const std::string& shown,
               AtItsName at_name) {
  file.path = shown.empty() ? path : shown;
  if (path.empty()) return true;
  if (const int error = CaptureFileCreate(file, path, at_name)) {
    if (error == EEXIST)
      std::fprintf(stderr, "%s: %s\n", ProgramName(), NotReplacedText(path, file.path).c_str());
    else
      std::fprintf(stderr, "%s: cannot create %s: %s\n", ProgramName(), file.path.c_str(),
                   std::strerror(error));
    return false;
  }
  return true;
}

// Files that runs killed while writing them left beside the outputs.
void RemoveStaleFilesBeside(const CaptureOptions& options) {
  std::vector<std::string> dirs;
  for (const std::string* path : {&options.opl_log_path, &options.vgm_path, &options.dro_path,
                                  options.wav_shown_as.empty() ? &options.wav_path : nullptr}) {
    if (!path || path->empty()) continue;
    const std::string dir = DirectoryOf(*path);
    if (std::find(dirs.begin(), dirs.end(), dir) != dirs.end()) continue;
    dirs.push_back(dir);
    RemoveStaleTempOutputs(dir, ProgramName());
  }
}

void CloseAndRemoveAll() {
  for (CaptureFile* file : kFiles)
    if (CaptureFileIsOpen(*file)) CaptureFileRemove(*file);
}

void Detach() {
  pc::RemoveOplListener(OnOplWrite, reinterpret_cast<void*>(g_capture.generation));
  music::MusicSetObserver(nullptr);
  g_capture.active = false;
  g_capture.vgm.data = {};
  g_capture.dro.pairs = {};
}

}  // namespace

bool StartCapture(const CaptureOptions& options) {
  if (g_capture.active) {
    std::fprintf(stderr, "%s: a capture is already running\n", ProgramName());
    return false;
  }
  uintptr_t generation = g_capture.generation + 1;
  g_capture = CaptureState{};
  g_capture.generation = generation;
  g_capture.end_time = options.end_time;
  g_capture.on_failure = options.on_failure;
  DroReset(g_capture.dro);
  const AtItsName at_name = options.at_name;
  bool ok = CreateNew(g_capture.wav.file, options.wav_path, options.wav_shown_as, at_name) &&
            CreateNew(g_capture.log.file, options.opl_log_path, "", at_name) &&
            CreateNew(g_capture.vgm.file, options.vgm_path, "", at_name) &&
            CreateNew(g_capture.dro.file, options.dro_path, "", at_name);
  if (ok && CaptureFileIsOpen(g_capture.wav.file)) {
    const char* cause =
        WavStart(g_capture.wav, WavSettings{options.wav_output, options.wav_muted_channels,
                                            options.wav_first_sample, options.wav_rate_hz});
    Check(g_capture.wav.file, cause);  // said and removed when it fails
    ok = cause == nullptr;
  }
  if (ok && !pc::AddOplListener(OnOplWrite, reinterpret_cast<void*>(generation))) {
    std::fprintf(stderr, "%s: the AdLib card has no room for another listener\n", ProgramName());
    ok = false;
  }
  if (!ok) {
    CloseAndRemoveAll();
    return false;
  }
  RemoveStaleFilesBeside(options);
  g_capture.active = true;
  music::MusicSetObserver(&kMusicObserver);
  return true;
}

bool FinishCapture() {
  if (!g_capture.active) return true;
  CaptureState& c = g_capture;
  c.finishing = true;
  if (CaptureFileIsOpen(c.wav.file)) {
    Check(c.wav.file, WavFinish(c.wav, ChipSampleAt(CaptureNow())));
    if (CaptureFileIsOpen(c.wav.file) && c.wav.full)
      SayFull(c.wav.file, "WAV", c.wav.max_samples, WavRateHz(c.wav));
  }
  CloseOutput(c.wav.file);
  if (CaptureFileIsOpen(c.log.file)) Check(c.log.file, OplLogFinish(c.log));
  CloseOutput(c.log.file);
  if (CaptureFileIsOpen(c.vgm.file)) {
    const int64_t end = SampleAtTime(CaptureNow(), kVgmRateHz);
    if (end > kVgmMaxSamples) SayFull(c.vgm.file, "VGM", kVgmMaxSamples, kVgmRateHz);
    Check(c.vgm.file, VgmFinish(c.vgm, end));
  }
  CloseOutput(c.vgm.file);
  if (CaptureFileIsOpen(c.dro.file)) {
    if (MsAt(CaptureNow()) > kDroMaxMs) SayFull(c.dro.file, "DRO", kDroMaxMs, kMsPerSecond);
    Check(c.dro.file, DroFinish(c.dro, MsAt(CaptureNow())));
  }
  CloseOutput(c.dro.file);
  Detach();
  return !c.failed;
}

void CancelCapture() {
  if (!g_capture.active) return;
  CloseAndRemoveAll();
  Detach();
}

}  // namespace host
