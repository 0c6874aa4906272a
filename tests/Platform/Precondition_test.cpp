#include "Platform/Precondition.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Precondition, ThrowingHandlerCarriesTheMessage) {
  platform::ScopedThrowingPreconditions guard;
  try {
    platform::fatalError("Array is missing its pointer");
    FAIL() << "fatalError returned";
  } catch (const platform::PreconditionFailure& e) {
    EXPECT_STREQ(e.what(), "Array is missing its pointer");
  }
  EXPECT_THROW(ZV_PRECONDITION(1 + 1 == 3), platform::PreconditionFailure);
  EXPECT_NO_THROW(ZV_PRECONDITION(1 + 1 == 2));
}

TEST(Precondition, DefaultHandlerAbortsWithTheMessage) {
  EXPECT_DEATH(platform::fatalError("setup of FFT failed"), "setup of FFT failed");
}

}  // namespace
