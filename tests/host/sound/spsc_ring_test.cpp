// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sound/spsc_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace host {
namespace {

struct Item {
  uint64_t number;
  uint64_t check;  // torn when a slot is read while being written
};

TEST(SpscRing, FillsToItsSizeAndDropsNoFurtherThanWritten) {
  SpscRing<int, 4> ring;
  int item = 0;
  EXPECT_FALSE(SpscPeek(ring, &item));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(SpscPush(ring, i));
  EXPECT_FALSE(SpscPush(ring, 9)) << "a full ring takes no more";
  ASSERT_TRUE(SpscPeek(ring, &item));
  EXPECT_EQ(item, 0);
  ASSERT_TRUE(SpscPeek(ring, &item)) << "a peek takes nothing";
  EXPECT_EQ(item, 0);
  SpscDropBefore(ring, 2);
  ASSERT_TRUE(SpscTake(ring, &item));
  EXPECT_EQ(item, 2);
  SpscDropBefore(ring, 1);  // behind the reader: nothing to drop
  ASSERT_TRUE(SpscTake(ring, &item));
  EXPECT_EQ(item, 3);
  EXPECT_TRUE(SpscPush(ring, 4));
  SpscDropBefore(ring, 100);  // past the writer: only what was written
  EXPECT_EQ(SpscWrittenCount(ring), 5u);
  EXPECT_FALSE(SpscPeek(ring, &item));
  EXPECT_TRUE(SpscPush(ring, 5));
  ASSERT_TRUE(SpscTake(ring, &item));
  EXPECT_EQ(item, 5) << "a later write is not dropped by an earlier drop";
  EXPECT_TRUE(SpscPush(ring, 6));
  EXPECT_TRUE(SpscPush(ring, 7));
  SpscDropAll(ring);
  EXPECT_FALSE(SpscPeek(ring, &item));
}

// Run under ThreadSanitizer too (the threads label): a slot handed over
// without the release/acquire pair shows up as a race or a torn item.
TEST(SpscRing, HandsEveryItemWholeAndInOrderBetweenTwoThreads) {
  SpscRing<Item, 8> ring;
  constexpr uint64_t kItems = 100'000;
  std::thread writer([&] {
    for (uint64_t i = 0; i < kItems; ++i)
      while (!SpscPush(ring, Item{i, ~i})) std::this_thread::yield();
  });
  Item item{};
  for (uint64_t i = 0; i < kItems; ++i) {
    while (!SpscTake(ring, &item)) std::this_thread::yield();
    ASSERT_EQ(item.number, i);
    ASSERT_EQ(item.check, ~i);
  }
  writer.join();
  EXPECT_FALSE(SpscTake(ring, &item));
}

}  // namespace
}  // namespace host
