// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard's bytes between the screen's thread and the emulation's.
#include "host/live/keys/scan_ring.h"

#include <gtest/gtest.h>

#include <thread>

namespace host {
namespace {

TEST(ScanRing, KeepsOrderDropsWhatDoesNotFitAndTakesNothingWhenEmpty) {
  ScanRing ring;
  uint8_t byte = 0;
  EXPECT_FALSE(ScanRingTake(ring, &byte));
  for (size_t i = 0; i < kScanRingBytes; ++i)
    EXPECT_TRUE(ScanRingPush(ring, static_cast<uint8_t>(i)));
  EXPECT_FALSE(ScanRingPush(ring, 0xAA)) << "a full ring takes no more";
  ASSERT_TRUE(ScanRingTake(ring, &byte));
  EXPECT_EQ(byte, 0);
  EXPECT_TRUE(ScanRingPush(ring, 0xBB)) << "one taken, one place free";
  for (size_t i = 1; i < kScanRingBytes; ++i) {
    ASSERT_TRUE(ScanRingTake(ring, &byte));
    EXPECT_EQ(byte, static_cast<uint8_t>(i));
  }
  ASSERT_TRUE(ScanRingTake(ring, &byte));
  EXPECT_EQ(byte, 0xBB) << "the byte pushed after the wrap, not the one dropped";
  EXPECT_FALSE(ScanRingTake(ring, &byte));
}

// One writer thread, one reader thread, many times round the ring: every
// byte arrives once, in order.
TEST(ScanRing, CarriesEveryByteInOrderBetweenTwoThreads) {
  ScanRing ring;
  constexpr int kBytes = 200'000;
  std::thread writer([&ring] {
    for (int i = 0; i < kBytes; ++i)
      while (!ScanRingPush(ring, static_cast<uint8_t>(i * 7))) std::this_thread::yield();
  });
  int wrong = 0;
  for (int i = 0; i < kBytes; ++i) {
    uint8_t byte = 0;
    while (!ScanRingTake(ring, &byte)) std::this_thread::yield();
    wrong += byte != static_cast<uint8_t>(i * 7);
  }
  writer.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace host
