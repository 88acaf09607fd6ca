// The host's taps on the AdLib card. Each write reaches every open recorder at
// its emulated time: the WAV renders the synthesizer up to that time first,
// the log notes the music tick, VGM and DRO turn the time gaps into waits.
#include "host/core/capture.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "music/music.h"
#include "opl2/opl2.h"
#include "pc/clock.h"
#include "pc/host_hooks.h"

namespace host {
namespace {

constexpr int64_t kVgmRateHz = 44'100;
constexpr int64_t kMsPerSecond = 1'000;
constexpr uint32_t kYm3812ClockHz = 3'579'545;

constexpr size_t kWavHeaderBytes = 44;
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

struct CaptureState {
  bool active;
  uintptr_t generation;  // the listener of the current capture carries it
  int64_t tick;
  FILE* wav;
  FILE* log;
  FILE* vgm;
  FILE* dro;

  opl::Opl2 chip;
  int64_t wav_samples;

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

// floor(t * rate / 1 s), without overflow for any run length.
int64_t UnitsAt(pc::EmuTime t, int64_t rate) {
  return t / pc::kPsPerSecond * rate + t % pc::kPsPerSecond * rate / pc::kPsPerSecond;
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

// ---- WAV

void WriteWavHeader(FILE* f, uint32_t data_bytes) {
  uint8_t h[kWavHeaderBytes] = {};
  std::memcpy(h, "RIFF", 4);
  PutU32(h + 4, static_cast<uint32_t>(kWavHeaderBytes - 8 + data_bytes));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutU32(h + 16, kWavFormatChunkBytes);
  PutU16(h + 20, kWavFormatPcm);
  PutU16(h + 22, kWavChannels);
  PutU32(h + 24, opl::kOplRateHz);
  PutU32(h + 28, opl::kOplRateHz * kWavChannels * kWavBitsPerSample / 8);
  PutU16(h + 32, kWavChannels * kWavBitsPerSample / 8);
  PutU16(h + 34, kWavBitsPerSample);
  std::memcpy(h + 36, "data", 4);
  PutU32(h + 40, data_bytes);
  std::fseek(f, 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, f);
}

void RenderWavTo(int64_t sample) {
  int16_t samples[kRenderChunkSamples];
  uint8_t bytes[kRenderChunkSamples * 2];
  while (g_capture.wav_samples < sample) {
    int64_t left = sample - g_capture.wav_samples;
    size_t n = left < static_cast<int64_t>(kRenderChunkSamples) ? static_cast<size_t>(left)
                                                                : kRenderChunkSamples;
    opl::Generate(g_capture.chip, samples, n);
    for (size_t i = 0; i < n; ++i) PutU16(bytes + 2 * i, static_cast<uint16_t>(samples[i]));
    std::fwrite(bytes, 2, n, g_capture.wav);
    g_capture.wav_samples += static_cast<int64_t>(n);
  }
}

void FinishWav() {
  RenderWavTo(UnitsAt(pc::Now(), opl::kOplRateHz));
  WriteWavHeader(g_capture.wav, static_cast<uint32_t>(g_capture.wav_samples * 2));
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
  VgmWaitTo(UnitsAt(pc::Now(), kVgmRateHz));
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
  std::fwrite(h, 1, sizeof h, g_capture.vgm);
  std::fwrite(g_capture.vgm_data.data(), 1, g_capture.vgm_data.size(), g_capture.vgm);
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
        std::fprintf(stderr, "capture: DRO codemap full, register %02X not recorded\n", reg);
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
  DroDelayTo(MsAt(pc::Now()));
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
  std::fwrite(h.data(), 1, h.size(), g_capture.dro);
  std::fwrite(g_capture.dro_pairs.data(), 1, g_capture.dro_pairs.size(), g_capture.dro);
}

// ---- the listener

void OnOplWrite(void* context, pc::EmuTime time, uint8_t reg, uint8_t value) {
  if (!g_capture.active || reinterpret_cast<uintptr_t>(context) != g_capture.generation) return;
  if (g_capture.wav) {
    RenderWavTo(UnitsAt(time, opl::kOplRateHz));
    opl::WriteRegister(g_capture.chip, reg, value);
  }
  if (g_capture.log)
    std::fprintf(g_capture.log, "%lld %02X %02X\n", static_cast<long long>(g_capture.tick), reg,
                 value);
  if (g_capture.vgm) {
    VgmWaitTo(UnitsAt(time, kVgmRateHz));
    g_capture.vgm_data.push_back(kVgmWriteYm3812);
    g_capture.vgm_data.push_back(reg);
    g_capture.vgm_data.push_back(value);
  }
  if (g_capture.dro) {
    DroDelayTo(MsAt(time));
    DroWrite(reg, value);
  }
}

// ---- the music kit's observer

void OnMusicTick(void*, int64_t tick) {
  g_capture.tick = tick;
}

void OnSongLoop(void*) {
  if (!g_capture.active || !g_capture.vgm || g_capture.vgm_looped) return;
  VgmWaitTo(UnitsAt(pc::Now(), kVgmRateHz));
  g_capture.vgm_looped = true;
  g_capture.vgm_loop_data_offset = g_capture.vgm_data.size();
  g_capture.vgm_loop_sample = g_capture.vgm_samples;
}

constexpr MusicObserver kMusicObserver = {nullptr, OnMusicTick, OnSongLoop};

// Creates a file that must not exist yet; nullptr for an empty path.
bool CreateNew(const std::string& path, FILE*& file, std::vector<const std::string*>& created) {
  file = nullptr;
  if (path.empty()) return true;
  file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) {
    std::fprintf(stderr, "capture: cannot create %s: %s\n", path.c_str(),
                 errno == EEXIST ? "the file exists" : std::strerror(errno));
    return false;
  }
  created.push_back(&path);
  return true;
}

void CloseAll() {
  for (FILE** f : {&g_capture.wav, &g_capture.log, &g_capture.vgm, &g_capture.dro}) {
    if (*f) std::fclose(*f);
    *f = nullptr;
  }
}

}  // namespace

bool StartCapture(const CaptureOptions& options) {
  if (g_capture.active) {
    std::fprintf(stderr, "capture: already running\n");
    return false;
  }
  uintptr_t generation = g_capture.generation + 1;
  g_capture = CaptureState{};
  g_capture.generation = generation;
  std::vector<const std::string*> created;
  bool ok = CreateNew(options.wav_path, g_capture.wav, created) &&
            CreateNew(options.opl_log_path, g_capture.log, created) &&
            CreateNew(options.vgm_path, g_capture.vgm, created) &&
            CreateNew(options.dro_path, g_capture.dro, created);
  if (!ok) {
    CloseAll();
    for (const std::string* path : created) std::remove(path->c_str());
    return false;
  }
  for (int& code : g_capture.dro_code_of_register) code = -1;
  if (g_capture.wav) {
    opl::Reset(g_capture.chip);
    WriteWavHeader(g_capture.wav, 0);
  }
  if (!pc::AddOplListener(OnOplWrite, reinterpret_cast<void*>(generation))) {
    std::fprintf(stderr, "capture: the AdLib card has no room for another listener\n");
    CloseAll();
    for (const std::string* path : created) std::remove(path->c_str());
    return false;
  }
  g_capture.active = true;
  MusicSetObserver(&kMusicObserver);
  return true;
}

void FinishCapture() {
  if (!g_capture.active) return;
  if (g_capture.wav) FinishWav();
  if (g_capture.vgm) FinishVgm();
  if (g_capture.dro) FinishDro();
  CloseAll();
  MusicSetObserver(nullptr);
  g_capture.active = false;
  g_capture.vgm_data = {};
  g_capture.dro_pairs = {};
}

}  // namespace host
