#include "Platform/MemoryPolicy.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

TEST(MemoryPolicy, LargeArraysAreMappedPageAlignedAndWritableToTheirLastByte) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Sizes around the threshold and one that is not a whole number of pages.
  for (std::size_t bytes : {std::size_t{2} << 20, (std::size_t{2} << 20) + 1, std::size_t{5} << 20}) {
    SCOPED_TRACE(bytes);
    ASSERT_TRUE(platform::mappedOnItsOwn(bytes));
    void* p = platform::mapLargeArray(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % page, 0u);
    std::memset(p, 0x5a, bytes);
    EXPECT_EQ(static_cast<unsigned char*>(p)[bytes - 1], 0x5a);
    platform::unmapLargeArray(p, bytes);
  }
  EXPECT_FALSE(platform::mappedOnItsOwn((std::size_t{2} << 20) - 1));
  EXPECT_FALSE(platform::mappedOnItsOwn(0));
}

TEST(MemoryPolicy, AnArrayTooLargeForTheAddressSpaceIsRefused) {
  // The last ones are sizes that rounding up to whole pages would wrap around to a few bytes.
  for (std::size_t bytes :
       {std::size_t{1} << 62, SIZE_MAX - (std::size_t{4} << 20), SIZE_MAX - 15, SIZE_MAX}) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(platform::mapLargeArray(bytes), nullptr);
  }
}

TEST(MemoryPolicy, ReservingKeepsTheValuesAndMakesRoom) {
  std::vector<double> v{1.0, 2.0};
  platform::reserveLargeArray(v, 1 << 20);
  EXPECT_GE(v.capacity(), std::size_t{1} << 20);
  EXPECT_EQ(v, (std::vector<double>{1.0, 2.0}));
  // Advice on nothing, on a small range or on a range that holds no whole huge page is harmless.
  platform::adviseLargeArray(nullptr, 1 << 22);
  platform::adviseLargeArray(v.data(), 16);
  platform::reserveLargeArray(v, 0);
}

}  // namespace
