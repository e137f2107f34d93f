// The platform layer on WASI where a test inside the module can reach it:
// regions from the heap, the memory the heap cannot give, the clock. WASI
// has no way to put a descriptor of a test's own onto standard input or
// output and back, so reading, writing and the console are the end-to-end
// suite's (the wasi-e2e preset, on files, pipes, terminals and refusing
// outputs).

#include "common/platform.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using rt::platform::kLargePage;
using rt::platform::Region;

// Byte k of a region as the tests fill it.
char byte_at(std::size_t k) { return static_cast<char>(k * 7 + k / 4096); }

void fill(Region r, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) r.data[k] = byte_at(k);
}

bool holds(Region r, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    if (r.data[k] != byte_at(k)) return false;
  }
  return true;
}

TEST(Regions, RoundedToPagesAndLargePagesFromOneOn) {
  const Region small = rt::platform::map_region(100);
  ASSERT_NE(small.data, nullptr);
  EXPECT_EQ(small.size, 4096u);
  const Region large = rt::platform::map_region(kLargePage + 1);
  ASSERT_NE(large.data, nullptr);
  EXPECT_EQ(large.size, 2 * kLargePage);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(large.data) % kLargePage, 0u);
  fill(small, small.size);
  fill(large, large.size);
  EXPECT_TRUE(holds(small, small.size));
  EXPECT_TRUE(holds(large, large.size));
  rt::platform::unmap_region(small);
  rt::platform::unmap_region(large);
  rt::platform::unmap_region({nullptr, 0});
}

TEST(Regions, GrowKeepsTheBytesAndTheAlignment) {
  Region r = rt::platform::map_region(5000);
  ASSERT_NE(r.data, nullptr);
  fill(r, 5000);
  r = rt::platform::grow_region(r, 3 * kLargePage + 5);
  ASSERT_NE(r.data, nullptr);
  EXPECT_EQ(r.size, 4 * kLargePage);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r.data) % kLargePage, 0u);
  EXPECT_TRUE(holds(r, 5000));
  fill(r, r.size);
  const Region same = rt::platform::grow_region(r, 100);  // never smaller
  EXPECT_EQ(same.data, r.data);
  EXPECT_EQ(same.size, r.size);
  r = rt::platform::grow_region(r, 9 * kLargePage);
  ASSERT_NE(r.data, nullptr);
  EXPECT_TRUE(holds(r, 4 * kLargePage));
  rt::platform::unmap_region(r);
}

// In place, so that the region keeps its alignment.
TEST(Regions, ShrinkKeepsTheBytesBeforeItsEndWhereTheyStand) {
  Region r = rt::platform::map_region(6 * kLargePage);
  ASSERT_NE(r.data, nullptr);
  fill(r, r.size);
  char* const start = r.data;
  r = rt::platform::shrink_region(r, kLargePage + 3);
  EXPECT_EQ(r.data, start);
  EXPECT_EQ(r.size, 2 * kLargePage);
  EXPECT_TRUE(holds(r, r.size));
  EXPECT_EQ(rt::platform::shrink_region(r, 0).data, nullptr);  // all of it back
}

// 4 GiB less one large page: more than the heap of a 32-bit memory can
// hold beside what it has, and refused as WASI's ENOMEM.
TEST(Regions, WhatTheHeapCannotHoldIsRefused) {
  const std::size_t too_much = std::size_t{0xFFE00000};
  EXPECT_EQ(rt::platform::map_region(too_much).data, nullptr);
  EXPECT_EQ(rt::platform::map_region(SIZE_MAX - 10).data, nullptr);
  Region r = rt::platform::map_region(100);
  ASSERT_NE(r.data, nullptr);
  std::memcpy(r.data, "kept", 4);
  const Region grown = rt::platform::grow_region(r, too_much);
  EXPECT_EQ(grown.data, nullptr);
  EXPECT_EQ(std::memcmp(r.data, "kept", 4), 0);
  rt::platform::unmap_region(r);
  EXPECT_EQ(rt::platform::out_of_memory_code(), 48);
}

// The seed is the monotonic clock in nanoseconds: two seeds a moment apart
// differ.
TEST(ClockSeed, MovesWithTheClock) {
  const std::uint32_t first = rt::platform::clock_seed();
  std::uint32_t later = first;
  for (int k = 0; k < 1000000 && later == first; ++k) later = rt::platform::clock_seed();
  EXPECT_NE(later, first);
}

}  // namespace
