// The host's taps on the AdLib card. Each write reaches every open recorder at
// its emulated time: the WAV renders the synthesizer up to that time first,
// the log notes the music tick, VGM and DRO turn the time gaps into waits.
#include "host/capture/capture.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/sound/opl_timeline.h"
#include "host/sound/sample_time.h"
#include "music/music.h"
#include "opl2/opl2.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"

namespace host {
namespace {

constexpr int64_t kVgmRateHz = 44'100;
constexpr int64_t kMsPerSecond = 1'000;
constexpr uint32_t kYm3812ClockHz = 3'579'545;

// WAV: a RIFF file of one format chunk and one data chunk, 44 bytes ahead of
// the samples; sizes count the bytes after their own field.
constexpr size_t kWavHeaderBytes = 44;
constexpr size_t kWavRiffTagField = 0x00;
constexpr size_t kWavRiffSizeField = 0x04;
constexpr size_t kWavWaveTagField = 0x08;  // "WAVE", then the chunk tag "fmt "
constexpr size_t kWavFormatSizeField = 0x10;
constexpr size_t kWavFormatField = 0x14;
constexpr size_t kWavChannelsField = 0x16;
constexpr size_t kWavSampleRateField = 0x18;
constexpr size_t kWavByteRateField = 0x1C;
constexpr size_t kWavBlockAlignField = 0x20;
constexpr size_t kWavBitsPerSampleField = 0x22;
constexpr size_t kWavDataTagField = 0x24;
constexpr size_t kWavDataSizeField = 0x28;
constexpr uint16_t kWavFormatPcm = 1;
constexpr uint16_t kWavChannels = 1;
constexpr uint16_t kWavBitsPerSample = 16;
constexpr size_t kWavFormatChunkBytes = 16;
constexpr size_t kRenderChunkSamples = 4096;

// VGM 1.51: a 128-byte header, offsets counted from their own field.
constexpr uint32_t kVgmVersion = 0x151;
constexpr size_t kVgmHeaderBytes = 0x80;
constexpr size_t kVgmEofOffsetField = 0x04;
constexpr size_t kVgmVersionField = 0x08;
constexpr size_t kVgmTotalSamplesField = 0x18;
constexpr size_t kVgmLoopOffsetField = 0x1C;
constexpr size_t kVgmLoopSamplesField = 0x20;
constexpr size_t kVgmDataOffsetField = 0x34;
constexpr size_t kVgmYm3812ClockField = 0x50;
constexpr uint8_t kVgmWriteYm3812 = 0x5A;
constexpr uint8_t kVgmWaitSamples = 0x61;
constexpr uint8_t kVgmWaitNtscFrame = 0x62;
constexpr uint8_t kVgmWaitPalFrame = 0x63;
constexpr int64_t kVgmNtscFrameSamples = 735;
constexpr int64_t kVgmPalFrameSamples = 882;
constexpr uint8_t kVgmEndOfData = 0x66;
constexpr uint8_t kVgmWaitShort = 0x70;  // 70h + n waits n + 1 samples
constexpr int64_t kVgmWaitShortMax = 16;
constexpr int64_t kVgmWaitMax = 0xFFFF;

// DRO 2.0: codes below the two delay codes index the codemap (first chip).
constexpr uint16_t kDroVersionMajor = 2;
constexpr uint16_t kDroVersionMinor = 0;
constexpr uint8_t kDroHardwareOpl2 = 0;
constexpr uint8_t kDroFormatInterleaved = 0;
constexpr uint8_t kDroCompressionNone = 0;
constexpr uint8_t kDroShortDelayCode = 0x7E;  // value + 1 ms
constexpr uint8_t kDroLongDelayCode = 0x7F;   // (value + 1) * 256 ms
constexpr int kDroCodemapMax = kDroShortDelayCode;
constexpr int64_t kDroLongDelayUnitMs = 256;
constexpr int64_t kDroMaxDelayValue = 256;  // a delay byte counts 1..256
constexpr size_t kDroHeaderBytes = 26;      // up to the codemap

// A WAV file counts its bytes in 32 bits, the RIFF size field included.
constexpr uint64_t kWavMaxDataBytes = UINT32_MAX - (kWavHeaderBytes - 8);

enum OutputId { kWav, kLog, kVgm, kDro, kOutputCount };

struct Output {
  FILE* file;  // nullptr: not asked for, or lost
  std::string path;
};

struct CaptureState {
  bool active;
  bool finishing;        // inside FinishCapture: failures are no longer told to on_failure
  bool failed;           // an output was lost
  bool failure_told;     // on_failure has been called
  uintptr_t generation;  // the listener of the current capture carries it
  int64_t tick;
  pc::EmuTime end_time;  // nothing after it is recorded
  std::string program;
  void (*on_failure)();
  Output out[kOutputCount];

  OplTimeline wav_chip;  // the chip, and the samples written so far

  std::vector<uint8_t> vgm_data;
  int64_t vgm_samples;
  bool vgm_looped;
  size_t vgm_loop_data_offset;
  int64_t vgm_loop_sample;

  std::vector<uint8_t> dro_pairs;
  std::vector<uint8_t> dro_codemap;
  int dro_code_of_register[256];
  int64_t dro_ms;
  bool dro_codemap_overflow;
};
CaptureState g_capture;

FILE* File(OutputId id) {
  return g_capture.out[id].file;
}

const char* Cause(int error_number) {
  return error_number ? std::strerror(error_number) : "write error";
}

// An output that cannot be finished leaves nothing under its name. The first
// loss during the run is handed to on_failure, which may end the program:
// everything else must be in order by then.
void LoseOutput(OutputId id, const char* cause) {
  Output& o = g_capture.out[id];
  if (o.file) std::fclose(o.file);
  o.file = nullptr;
  std::fprintf(stderr, "%s: cannot write %s: %s\n", g_capture.program.c_str(), o.path.c_str(),
               cause);
  std::remove(o.path.c_str());
  g_capture.failed = true;
  if (g_capture.active && !g_capture.finishing && !g_capture.failure_told && g_capture.on_failure) {
    g_capture.failure_told = true;
    g_capture.on_failure();
  }
}

// False (the output lost) unless every byte went out.
bool Put(OutputId id, const void* bytes, size_t size) {
  FILE* f = File(id);
  if (!f) return false;
  errno = 0;
  if (std::fwrite(bytes, 1, size, f) == size) return true;
  LoseOutput(id, Cause(errno));
  return false;
}

void CloseOutput(OutputId id) {
  FILE* f = File(id);
  if (!f) return;
  g_capture.out[id].file = nullptr;
  errno = 0;
  if (std::fclose(f) != 0) LoseOutput(id, Cause(errno));
}

// floor(t * rate / 1 s), without overflow for any run length.
int64_t UnitsAt(pc::EmuTime t, int64_t rate) {
  return SampleAtTime(t, rate);
}

int64_t MsAt(pc::EmuTime t) {
  return t / (pc::kPsPerSecond / kMsPerSecond);
}

void PutU16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* at, uint32_t v) {
  PutU16(at, static_cast<uint16_t>(v));
  PutU16(at + 2, static_cast<uint16_t>(v >> 16));
}

// The time the capture stands at: now, or its end once that is past.
pc::EmuTime CaptureNow() {
  const pc::EmuTime now = pc::Now();
  return now < g_capture.end_time ? now : g_capture.end_time;
}

// ---- WAV

bool WriteWavHeader(uint32_t data_bytes) {
  constexpr uint16_t kBlockBytes = kWavChannels * kWavBitsPerSample / 8;
  uint8_t h[kWavHeaderBytes] = {};
  std::memcpy(h + kWavRiffTagField, "RIFF", 4);
  PutU32(h + kWavRiffSizeField, static_cast<uint32_t>(kWavHeaderBytes - 8 + data_bytes));
  std::memcpy(h + kWavWaveTagField, "WAVEfmt ", 8);
  PutU32(h + kWavFormatSizeField, kWavFormatChunkBytes);
  PutU16(h + kWavFormatField, kWavFormatPcm);
  PutU16(h + kWavChannelsField, kWavChannels);
  PutU32(h + kWavSampleRateField, opl::kOplRateHz);
  PutU32(h + kWavByteRateField, opl::kOplRateHz * kBlockBytes);
  PutU16(h + kWavBlockAlignField, kBlockBytes);
  PutU16(h + kWavBitsPerSampleField, kWavBitsPerSample);
  std::memcpy(h + kWavDataTagField, "data", 4);
  PutU32(h + kWavDataSizeField, data_bytes);
  errno = 0;
  if (std::fseek(File(kWav), 0, SEEK_SET) != 0) {
    LoseOutput(kWav, Cause(errno));
    return false;
  }
  return Put(kWav, h, sizeof h);
}

void RenderWavTo(int64_t sample) {
  int16_t samples[kRenderChunkSamples];
  uint8_t bytes[kRenderChunkSamples * 2];
  while (File(kWav) && g_capture.wav_chip.rendered_samples < sample) {
    int64_t left = sample - g_capture.wav_chip.rendered_samples;
    size_t n = left < static_cast<int64_t>(kRenderChunkSamples) ? static_cast<size_t>(left)
                                                                : kRenderChunkSamples;
    if (static_cast<uint64_t>(g_capture.wav_chip.rendered_samples + static_cast<int64_t>(n)) * 2 >
        kWavMaxDataBytes) {
      LoseOutput(kWav, "longer than a WAV file can hold");
      return;
    }
    n = OplTimelineRender(g_capture.wav_chip, sample, samples, n);
    for (size_t i = 0; i < n; ++i) PutU16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    if (!Put(kWav, bytes, 2 * n)) return;
  }
}

void FinishWav() {
  RenderWavTo(UnitsAt(CaptureNow(), opl::kOplRateHz));
  if (File(kWav)) WriteWavHeader(static_cast<uint32_t>(g_capture.wav_chip.rendered_samples * 2));
}

// ---- VGM

void VgmWaitTo(int64_t sample) {
  std::vector<uint8_t>& d = g_capture.vgm_data;
  int64_t wait = sample - g_capture.vgm_samples;
  while (wait > 0) {
    int64_t step = wait;
    if (step <= kVgmWaitShortMax) {
      d.push_back(static_cast<uint8_t>(kVgmWaitShort + step - 1));
    } else if (step == kVgmNtscFrameSamples) {
      d.push_back(kVgmWaitNtscFrame);
    } else if (step == kVgmPalFrameSamples) {
      d.push_back(kVgmWaitPalFrame);
    } else {
      if (step > kVgmWaitMax) step = kVgmWaitMax;
      d.push_back(kVgmWaitSamples);
      d.push_back(static_cast<uint8_t>(step));
      d.push_back(static_cast<uint8_t>(step >> 8));
    }
    wait -= step;
  }
  g_capture.vgm_samples = sample;
}

void FinishVgm() {
  VgmWaitTo(UnitsAt(CaptureNow(), kVgmRateHz));
  g_capture.vgm_data.push_back(kVgmEndOfData);
  uint8_t h[kVgmHeaderBytes] = {};
  std::memcpy(h, "Vgm ", 4);
  size_t file_bytes = kVgmHeaderBytes + g_capture.vgm_data.size();
  PutU32(h + kVgmEofOffsetField, static_cast<uint32_t>(file_bytes - kVgmEofOffsetField));
  PutU32(h + kVgmVersionField, kVgmVersion);
  PutU32(h + kVgmTotalSamplesField, static_cast<uint32_t>(g_capture.vgm_samples));
  if (g_capture.vgm_looped) {
    PutU32(h + kVgmLoopOffsetField,
           static_cast<uint32_t>(kVgmHeaderBytes + g_capture.vgm_loop_data_offset -
                                 kVgmLoopOffsetField));
    PutU32(h + kVgmLoopSamplesField,
           static_cast<uint32_t>(g_capture.vgm_samples - g_capture.vgm_loop_sample));
  }
  PutU32(h + kVgmDataOffsetField, static_cast<uint32_t>(kVgmHeaderBytes - kVgmDataOffsetField));
  PutU32(h + kVgmYm3812ClockField, kYm3812ClockHz);
  if (Put(kVgm, h, sizeof h)) Put(kVgm, g_capture.vgm_data.data(), g_capture.vgm_data.size());
}

// ---- DRO

void DroDelayTo(int64_t ms) {
  int64_t delay = ms - g_capture.dro_ms;
  while (delay > 0) {
    if (delay >= kDroLongDelayUnitMs) {
      int64_t units = delay / kDroLongDelayUnitMs;
      if (units > kDroMaxDelayValue) units = kDroMaxDelayValue;
      g_capture.dro_pairs.push_back(kDroLongDelayCode);
      g_capture.dro_pairs.push_back(static_cast<uint8_t>(units - 1));
      delay -= units * kDroLongDelayUnitMs;
    } else {
      g_capture.dro_pairs.push_back(kDroShortDelayCode);
      g_capture.dro_pairs.push_back(static_cast<uint8_t>(delay - 1));
      delay = 0;
    }
  }
  g_capture.dro_ms = ms;
}

void DroWrite(uint8_t reg, uint8_t value) {
  int code = g_capture.dro_code_of_register[reg];
  if (code < 0) {
    if (static_cast<int>(g_capture.dro_codemap.size()) >= kDroCodemapMax) {
      if (!g_capture.dro_codemap_overflow)
        std::fprintf(stderr, "%s: DRO codemap full, register %02X not recorded\n",
                     g_capture.program.c_str(), reg);
      g_capture.dro_codemap_overflow = true;
      return;
    }
    code = static_cast<int>(g_capture.dro_codemap.size());
    g_capture.dro_codemap.push_back(reg);
    g_capture.dro_code_of_register[reg] = code;
  }
  g_capture.dro_pairs.push_back(static_cast<uint8_t>(code));
  g_capture.dro_pairs.push_back(value);
}

void FinishDro() {
  DroDelayTo(MsAt(CaptureNow()));
  std::vector<uint8_t> h(kDroHeaderBytes + g_capture.dro_codemap.size());
  std::memcpy(h.data(), "DBRAWOPL", 8);
  PutU16(&h[8], kDroVersionMajor);
  PutU16(&h[10], kDroVersionMinor);
  PutU32(&h[12], static_cast<uint32_t>(g_capture.dro_pairs.size() / 2));
  PutU32(&h[16], static_cast<uint32_t>(g_capture.dro_ms));
  h[20] = kDroHardwareOpl2;
  h[21] = kDroFormatInterleaved;
  h[22] = kDroCompressionNone;
  h[23] = kDroShortDelayCode;
  h[24] = kDroLongDelayCode;
  h[25] = static_cast<uint8_t>(g_capture.dro_codemap.size());
  std::memcpy(&h[kDroHeaderBytes], g_capture.dro_codemap.data(), g_capture.dro_codemap.size());
  if (Put(kDro, h.data(), h.size()))
    Put(kDro, g_capture.dro_pairs.data(), g_capture.dro_pairs.size());
}

// ---- the listener

void OnOplWrite(void* context, pc::EmuTime time, uint8_t reg, uint8_t value) {
  if (!g_capture.active || reinterpret_cast<uintptr_t>(context) != g_capture.generation) return;
  if (time > g_capture.end_time) return;
  if (File(kWav)) {
    RenderWavTo(UnitsAt(time, opl::kOplRateHz));
    OplTimelineWrite(g_capture.wav_chip, reg, value);
  }
  if (File(kLog)) {
    // TICK RR VV SAMPLE: the music's tick, the write, and the first sample
    // at the chip's rate (as in the WAV) that it affects.
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%lld %02X %02X %lld\n",
                                static_cast<long long>(g_capture.tick), reg, value,
                                static_cast<long long>(UnitsAt(time, opl::kOplRateHz)));
    Put(kLog, line, static_cast<size_t>(n));
  }
  if (File(kVgm)) {
    VgmWaitTo(UnitsAt(time, kVgmRateHz));
    g_capture.vgm_data.push_back(kVgmWriteYm3812);
    g_capture.vgm_data.push_back(reg);
    g_capture.vgm_data.push_back(value);
  }
  if (File(kDro)) {
    DroDelayTo(MsAt(time));
    DroWrite(reg, value);
  }
}

// ---- the music kit's observer

void OnMusicTick(void*, int64_t tick) {
  g_capture.tick = tick;
}

void OnSongLoop(void*) {
  if (!g_capture.active || !File(kVgm) || g_capture.vgm_looped || pc::Now() > g_capture.end_time)
    return;
  VgmWaitTo(UnitsAt(CaptureNow(), kVgmRateHz));
  g_capture.vgm_looped = true;
  g_capture.vgm_loop_data_offset = g_capture.vgm_data.size();
  g_capture.vgm_loop_sample = g_capture.vgm_samples;
}

constexpr music::MusicObserver kMusicObserver = {nullptr, OnMusicTick, OnSongLoop};

// Creates the file of an output, which must not exist yet; nothing for an
// empty path.
bool CreateNew(OutputId id, const std::string& path) {
  Output& o = g_capture.out[id];
  o.path = path;
  if (path.empty()) return true;
  o.file = std::fopen(path.c_str(), "wbx");
  if (o.file == nullptr) {
    std::fprintf(stderr, "%s: cannot create %s: %s\n", g_capture.program.c_str(), path.c_str(),
                 errno == EEXIST ? "the file exists" : std::strerror(errno));
    return false;
  }
  return true;
}

void CloseAndRemoveAll() {
  for (Output& o : g_capture.out) {
    if (!o.file) continue;
    std::fclose(o.file);
    o.file = nullptr;
    std::remove(o.path.c_str());
  }
}

void Detach() {
  pc::RemoveOplListener(OnOplWrite, reinterpret_cast<void*>(g_capture.generation));
  music::MusicSetObserver(nullptr);
  g_capture.active = false;
  g_capture.vgm_data = {};
  g_capture.dro_pairs = {};
}

}  // namespace

bool StartCapture(const CaptureOptions& options) {
  if (g_capture.active) {
    std::fprintf(stderr, "%s: a capture is already running\n", options.program.c_str());
    return false;
  }
  uintptr_t generation = g_capture.generation + 1;
  g_capture = CaptureState{};
  g_capture.generation = generation;
  g_capture.program = options.program;
  g_capture.end_time = options.end_time;
  g_capture.on_failure = options.on_failure;
  bool ok = CreateNew(kWav, options.wav_path) && CreateNew(kLog, options.opl_log_path) &&
            CreateNew(kVgm, options.vgm_path) && CreateNew(kDro, options.dro_path);
  for (int& code : g_capture.dro_code_of_register) code = -1;
  if (ok && File(kWav)) {
    OplTimelineReset(g_capture.wav_chip, options.wav_output);
    ok = WriteWavHeader(0);  // said and removed when it fails
  }
  if (ok && !pc::AddOplListener(OnOplWrite, reinterpret_cast<void*>(generation))) {
    std::fprintf(stderr, "%s: the AdLib card has no room for another listener\n",
                 g_capture.program.c_str());
    ok = false;
  }
  if (!ok) {
    CloseAndRemoveAll();
    return false;
  }
  g_capture.active = true;
  music::MusicSetObserver(&kMusicObserver);
  return true;
}

bool FinishCapture() {
  if (!g_capture.active) return true;
  g_capture.finishing = true;
  if (File(kWav)) FinishWav();
  CloseOutput(kWav);
  CloseOutput(kLog);
  if (File(kVgm)) FinishVgm();
  CloseOutput(kVgm);
  if (File(kDro)) FinishDro();
  CloseOutput(kDro);
  Detach();
  return !g_capture.failed;
}

void CancelCapture() {
  if (!g_capture.active) return;
  CloseAndRemoveAll();
  Detach();
}

}  // namespace host
