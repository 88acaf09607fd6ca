// OPL writes placed at their own sample of the live sound.
#include "host/core/live_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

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
    ASSERT_TRUE(LiveSoundInit(*sound_, kDeviceRateHz, kLiveSoundLatency_ps));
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

TEST_F(LiveSoundTest, AWriteThatArrivesLateGoesInAtOnceAndIsCounted) {
  Render(kDeviceRateHz / 10);                   // 100 ms made, nothing playing
  Push(*queue_, 10 * kMs, 0xB0, kKeyOnBlock4);  // due at 25 ms, long gone
  const std::vector<int16_t> out = Render(kDeviceRateHz / 10);
  EXPECT_GE(FirstSound(out), 0);
  EXPECT_LE(FirstSound(out), 2 * host::kResamplerDelayInputSamples);
  EXPECT_EQ(sound_->late_writes, 1);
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

}  // namespace
}  // namespace host
