// SPDX-License-Identifier: GPL-2.0-or-later
// OPL writes placed at their own sample of the live sound.
#include "host/sound/live_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "host/sound/opl_timeline.h"
#include "host/sound/sample_time.h"

namespace host {
namespace {

constexpr int kDeviceRateHz = 48'000;
constexpr pc::EmuTime kMs = pc::kPsPerSecond / 1000;

// A plain sine-ish tone on channel 0, full level, instant attack.
constexpr TimedOplWrite kToneSetup[] = {
    {0, 0x20, 0x01}, {0, 0x23, 0x01}, {0, 0x40, 0x3F}, {0, 0x43, 0x00}, {0, 0x60, 0xF0},
    {0, 0x63, 0xF0}, {0, 0x80, 0x0F}, {0, 0x83, 0x0F}, {0, 0xC0, 0x01}, {0, 0xA0, 0x41},
};
constexpr uint8_t kKeyOnBlock4 = 0x32;  // B0h: key on, block 4, F-number high bits 2

void Push(OplWriteQueue& queue, pc::EmuTime t, uint8_t reg, uint8_t value) {
  OplQueueListener(&queue, t, reg, value);
}

// The index of the first device sample above the noise floor; -1 if none.
int64_t FirstSound(const std::vector<int16_t>& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    if (std::abs(out[i]) > 64) return static_cast<int64_t>(i);
  }
  return -1;
}

class LiveSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LiveSoundInit(*sound_, kDeviceRateHz, kLiveSoundLatency_ps, ChipOutput::kLinear));
    for (const TimedOplWrite& w : kToneSetup) Push(*queue_, w.time, w.reg, w.value);
  }
  // Renders in device-sized buffers, as the audio callback does.
  std::vector<int16_t> Render(size_t samples, size_t buffer = 480) {
    std::vector<int16_t> out(samples);
    for (size_t done = 0; done < samples; done += buffer)
      LiveSoundRender(*sound_, *queue_, out.data() + done, std::min(buffer, samples - done));
    return out;
  }
  std::unique_ptr<LiveSound> sound_ = std::make_unique<LiveSound>();
  std::unique_ptr<OplWriteQueue> queue_ = std::make_unique<OplWriteQueue>();
};

// A key-on sounds at its emulated time plus the fixed latency, to within the
// resampler's delay, whatever the buffer size and wherever the write falls.
TEST_F(LiveSoundTest, AWriteSoundsAtItsTimePlusTheLatency) {
  struct Case {
    pc::EmuTime key_on;
    size_t buffer;
  };
  const Case cases[] = {{100 * kMs, 480}, {100 * kMs, 1024}, {255 * kMs + 7, 256}, {0, 480}};
  for (const Case& c : cases) {
    SetUp();
    Push(*queue_, c.key_on, 0xB0, kKeyOnBlock4);
    const std::vector<int16_t> out = Render(kDeviceRateHz / 2, c.buffer);
    const int64_t expected = (c.key_on + kLiveSoundLatency_ps) * kDeviceRateHz / pc::kPsPerSecond;
    const int64_t first = FirstSound(out);
    EXPECT_GE(first, expected - host::kResamplerDelayInputSamples) << c.key_on;
    EXPECT_LE(first, expected + 2 * host::kResamplerDelayInputSamples) << c.key_on;
    EXPECT_EQ(sound_->late_writes, 0);
  }
}

// The captures' render of the same writes, each at the chip sample of its
// time plus `latency` (as the WAV writer places it), through a resampler of
// its own: what the live sound must give, sample for sample.
std::vector<int16_t> TimelineRender(const std::vector<TimedOplWrite>& writes, pc::EmuTime latency,
                                    size_t device_samples) {
  OplTimeline timeline;
  OplTimelineReset(timeline, ChipOutput::kLinear);
  auto resampler = std::make_unique<Resampler>();
  EXPECT_TRUE(ResamplerInit(*resampler, opl::kOplRateHz, kDeviceRateHz));
  std::vector<int16_t> chip;
  int16_t block[512];
  const auto render_to = [&](int64_t until) {
    while (size_t n = OplTimelineRender(timeline, until, block, std::size(block)))
      chip.insert(chip.end(), block, block + n);
  };
  for (const TimedOplWrite& w : writes) {
    render_to(SampleAtTime(w.time + latency, opl::kOplRateHz));
    OplTimelineWrite(timeline, w.reg, w.value);
  }
  render_to(static_cast<int64_t>(device_samples) * opl::kOplRateHz / kDeviceRateHz +
            2 * kResamplerTaps);
  std::vector<int16_t> out(device_samples);
  size_t pushed = 0, pulled = 0;
  while (pulled < out.size()) {
    const size_t got = ResamplerPull(*resampler, out.data() + pulled, out.size() - pulled);
    const size_t took = ResamplerPush(*resampler, chip.data() + pushed, chip.size() - pushed);
    if (got == 0 && took == 0) {
      ADD_FAILURE() << "the chip's samples ran out";
      break;
    }
    pulled += got;
    pushed += took;
  }
  return out;
}

// Every write lands on its own chip sample, not one early or late, wherever
// it falls among the chunks the chip is made in and the device's buffers:
// the live sound is the captures' render of the same writes, sample for
// sample. A key-on restarts the phase, so a sample's shift shows at once.
TEST_F(LiveSoundTest, EveryWriteLandsOnItsOwnChipSample) {
  const pc::EmuTime chip_sample = SamplesToPs(1, opl::kOplRateHz);
  struct Case {
    size_t buffer;
    std::vector<TimedOplWrite> writes;  // after the tone's set-up, in time order
  };
  const Case cases[] = {
      {480, {{100 * kMs, 0xB0, kKeyOnBlock4}}},
      {1024, {{100 * kMs + 7, 0xB0, kKeyOnBlock4}}},
      // Writes a chip sample apart, then a key-off and on again.
      {37,
       {{3 * kMs, 0xB0, kKeyOnBlock4},
        {3 * kMs + chip_sample, 0xA0, 0x81},
        {3 * kMs + 2 * chip_sample, 0xA0, 0x41},
        {41 * kMs + 3, 0xB0, 0x12},
        {41 * kMs + 3 + 5 * chip_sample, 0xB0, kKeyOnBlock4}}},
      // At the first sample, and at a chunk's last one.
      {256, {{0, 0xB0, kKeyOnBlock4}, {SamplesToPs(63, opl::kOplRateHz), 0xA0, 0x91}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "first write at " << c.writes.front().time << " ps, buffer " << c.buffer);
    SetUp();
    std::vector<TimedOplWrite> all(std::begin(kToneSetup), std::end(kToneSetup));
    for (const TimedOplWrite& w : c.writes) {
      Push(*queue_, w.time, w.reg, w.value);
      all.push_back(w);
    }
    const std::vector<int16_t> live = Render(kDeviceRateHz / 5, c.buffer);
    const std::vector<int16_t> expected = TimelineRender(all, kLiveSoundLatency_ps, live.size());
    ASSERT_GE(FirstSound(expected), 0);
    const auto [at_live, at_expected] = std::mismatch(live.begin(), live.end(), expected.begin());
    EXPECT_EQ(at_live, live.end())
        << "the first to differ: device sample " << (at_live - live.begin());
    EXPECT_EQ(sound_->late_writes, 0);
  }
}

TEST_F(LiveSoundTest, AWriteThatArrivesLateGoesInAtOnceAndIsCounted) {
  Render(kDeviceRateHz / 10);                   // 100 ms made, nothing playing
  Push(*queue_, 10 * kMs, 0xB0, kKeyOnBlock4);  // due at 25 ms, long gone
  const std::vector<int16_t> out = Render(kDeviceRateHz / 10);
  EXPECT_GE(FirstSound(out), 0);
  EXPECT_LE(FirstSound(out), 2 * host::kResamplerDelayInputSamples);
  EXPECT_EQ(sound_->late_writes, 1);
}

// A chip handed over takes the place of the playing one at the sample of
// its time, exactly as it was handed (run on from there), and the writes
// queued before it are dropped, however late they fall.
TEST_F(LiveSoundTest, AHandedOverChipPlaysOnFromItsSample) {
  Push(*queue_, 0, 0xB0, kKeyOnBlock4);
  Push(*queue_, 200 * kMs, 0xB0, 0x00);  // queued before the hand-over: dropped
  opl::Opl2 handed;
  opl::Reset(handed);
  for (const TimedOplWrite& w : kToneSetup) opl::WriteRegister(handed, w.reg, w.value);
  opl::WriteRegister(handed, 0xB0, 0x2E);  // another pitch, keyed
  std::vector<int16_t> warm(1234);
  opl::Generate(handed, warm.data(), warm.size());
  sound_->handoff = ChipHandoff{true, handed, 100 * kMs, queue_->ring.written.load()};
  Render(kDeviceRateHz * 3 / 10);
  EXPECT_FALSE(sound_->handoff.pending);
  EXPECT_EQ(queue_->ring.read.load(), queue_->ring.written.load());
  const int64_t due = ChipSampleForWrite(*sound_, 100 * kMs);
  opl::Opl2 expected = handed;
  std::vector<int16_t> on(static_cast<size_t>(sound_->chip_samples - due));
  opl::Generate(expected, on.data(), on.size());
  EXPECT_EQ(std::memcmp(sound_->chip.registers, expected.registers, sizeof expected.registers), 0);
  for (int op = 0; op < opl::kOplOperators; ++op) {
    EXPECT_EQ(sound_->chip.operators[op].phase, expected.operators[op].phase) << op;
    EXPECT_EQ(sound_->chip.operators[op].envelope, expected.operators[op].envelope) << op;
  }
  EXPECT_EQ(sound_->chip.sample_count, expected.sample_count);
}

TEST(OplWriteQueue, AFullQueueDropsAndCountsWhatDoesNotFit) {
  auto queue = std::make_unique<OplWriteQueue>();
  for (size_t i = 0; i < kOplQueueSlots + 3; ++i)
    OplQueueListener(queue.get(), static_cast<pc::EmuTime>(i), 0x20, static_cast<uint8_t>(i));
  EXPECT_EQ(queue->dropped.load(), 3u);
  TimedOplWrite w;
  for (size_t i = 0; i < kOplQueueSlots; ++i) {
    ASSERT_TRUE(OplQueuePeek(*queue, &w));
    ASSERT_EQ(w.time, static_cast<pc::EmuTime>(i));  // in order, none lost before the drop
    OplQueueDrop(*queue);
  }
  EXPECT_FALSE(OplQueuePeek(*queue, &w));
}

// A device whose first callback comes `start` after it was started, then
// one every buffer, fed by LiveSoundFill for 3 s of its stream; with
// `first_alone` a first callback comes at once, as a sound server asks for
// a buffer to hold before its sink wakes up. The song writes a register
// every 10 ms of emulated time, each as the emulation, held to the wall
// clock, reaches it. With `clock_waits` the show's clock starts (one look
// at the device later, as the session looks every millisecond) once the
// device takes samples; without, when the device is started.
struct LateStart {
  pc::EmuTime start;
  bool clock_waits;
  bool first_alone = false;
};

std::unique_ptr<LiveSoundDevice> RunLateDevice(const LateStart& run) {
  constexpr int kBuffer = 480;
  auto device = std::make_unique<LiveSoundDevice>();
  auto queue = std::make_unique<OplWriteQueue>();
  EXPECT_TRUE(LiveSoundDeviceInit(*device, kDeviceRateHz, kBuffer, ChipOutput::kLinear));
  const pc::EmuTime buffer = SamplesToPs(kBuffer, kDeviceRateHz);
  std::optional<pc::EmuTime> clock_zero;  // the wall time the show's clock started
  if (!run.clock_waits) clock_zero = 0;
  pc::EmuTime next_write = 0;
  std::vector<int16_t> out(kBuffer);
  for (int64_t k = 0; k < 3 * kDeviceRateHz / kBuffer; ++k) {
    const pc::EmuTime wall = run.first_alone && k == 0 ? 0 : run.start + k * buffer;
    for (; clock_zero && *clock_zero + next_write <= wall; next_write += 10 * kMs)
      Push(*queue, next_write, 0xA0, static_cast<uint8_t>(next_write / kMs));
    if (clock_zero) {
      LiveSoundFill(*device, *queue, wall - *clock_zero, out.data(), out.size());
    } else {
      LiveSoundFillWaiting(*device, wall, out.data(), out.size());
      if (device->taking.load()) clock_zero = wall + 1 * kMs;
    }
  }
  EXPECT_GT(next_write, 2000 * kMs);  // the song went on
  return device;
}

// The music's first second is not squeezed into a burst when the device
// starts late: each write sounds its fixed latency and one buffer after it
// was made, from the device's first buffer on.
TEST(LiveSoundDevice, ADeviceThatStartsLateIsWaitedForAndLosesNothing) {
  const LateStart waited[] = {
      {0 * kMs, true},
      {880 * kMs, true},
      {2500 * kMs, true},
      {1950 * kMs, true, /*first_alone=*/true},
  };
  for (const LateStart& run : waited) {
    SCOPED_TRACE(testing::Message() << run.start / kMs << " ms, first alone " << run.first_alone);
    const auto device = RunLateDevice(run);
    EXPECT_EQ(device->sound.late_writes, 0);
    EXPECT_LT(device->sound.largest_write_delay_ps, kLiveSoundLatency_ps + 20 * kMs);
    EXPECT_EQ(device->clock.underruns, 0);
  }
  // Not waited for, the writes of the first 880 ms come at once.
  const auto unwaited = RunLateDevice({880 * kMs, /*clock_waits=*/false});
  EXPECT_GT(unwaited->sound.late_writes, 80);
  EXPECT_GT(unwaited->sound.largest_write_delay_ps, 850 * kMs);
}

TEST(LiveSoundDevice, IsSilentWhileWaitedFor) {
  constexpr size_t kBuffer = 480;
  auto device = std::make_unique<LiveSoundDevice>();
  auto queue = std::make_unique<OplWriteQueue>();
  ASSERT_TRUE(LiveSoundDeviceInit(*device, kDeviceRateHz, kBuffer, ChipOutput::kLinear));
  for (const TimedOplWrite& w : kToneSetup) Push(*queue, w.time, w.reg, w.value);
  Push(*queue, 0, 0xB0, kKeyOnBlock4);
  const pc::EmuTime buffer = SamplesToPs(kBuffer, kDeviceRateHz);
  std::vector<int16_t> out(kBuffer, 1234);
  pc::EmuTime wall = 5000 * kMs;  // any zero
  for (; !device->taking.load(); wall += buffer) {
    ASSERT_LT(wall, 6000 * kMs) << "a device at its pace counts as started";
    LiveSoundFillWaiting(*device, wall, out.data(), out.size());
    EXPECT_EQ(FirstSound(out), -1);
    EXPECT_EQ(out.front(), 0);
  }
  EXPECT_EQ(device->clock.callbacks, 0);  // no clock followed yet
  EXPECT_EQ(device->samples, 0);
  // The clock started: the music from its time 0 on.
  std::vector<int16_t> music(4800);
  for (size_t at = 0; at < music.size(); at += kBuffer)
    LiveSoundFill(*device, *queue, static_cast<pc::EmuTime>(at) * pc::kPsPerSecond / kDeviceRateHz,
                  music.data() + at, kBuffer);
  EXPECT_GE(FirstSound(music), 0);
  EXPECT_EQ(device->sound.late_writes, 0);
}

// The channels muted from any thread leave the device's next buffer on:
// silence while the tone's channel is muted, the tone again once it is not.
TEST(LiveSoundDevice, AMutedChannelIsSilentFromTheNextBuffer) {
  auto device = std::make_unique<LiveSoundDevice>();
  auto queue = std::make_unique<OplWriteQueue>();
  ASSERT_TRUE(LiveSoundDeviceInit(*device, kDeviceRateHz, 480, ChipOutput::kLinear));
  for (const TimedOplWrite& w : kToneSetup) Push(*queue, w.time, w.reg, w.value);
  Push(*queue, 0, 0x23, 0x21);  // the carrier held while keyed
  Push(*queue, 0, 0xB0, kKeyOnBlock4);
  std::vector<int16_t> waiting(480);
  LiveSoundFillWaiting(*device, 0, waiting.data(), waiting.size());
  pc::EmuTime now = 0;
  const auto fill = [&](size_t samples) {
    std::vector<int16_t> out(samples);
    for (size_t at = 0; at < samples; at += 480, now += 10 * kMs)
      LiveSoundFill(*device, *queue, now, out.data() + at, 480);
    return out;
  };
  EXPECT_GE(FirstSound(fill(4800)), 0);
  device->muted_channels.store(1);  // channel 1: the tone's
  fill(480);                        // the resampler's tail of the sound before
  EXPECT_EQ(FirstSound(fill(4800)), -1);
  device->muted_channels.store(0b10);  // another channel: the tone again
  EXPECT_GE(FirstSound(fill(4800)), 0);
}

}  // namespace
}  // namespace host
