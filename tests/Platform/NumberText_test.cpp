#include "Platform/NumberText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::plainNumberText;

TEST(PlainNumberText, DoubleForms) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case kCases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},                                   // shortest digits
      {0.0001, "0.0001"},                             // smallest decimal magnitude
      {0.00009999, "9.999e-05"},                      // just below: exponential
      {9007199254740992.0, "9007199254740992.0"},     // 2^53 is still decimal
      {9007199254740994.0, "9.007199254740994e+15"},  // above 2^53
      {16777218.0, "16777218.0"},                     // the float bound does not apply
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(plainNumberText(c.value), c.expected);
  }
}

TEST(PlainNumberText, FloatFormsUseFloatDigitsAndBounds) {
  struct Case {
    float value;
    const char* expected;
  };
  const Case kCases[] = {
      {0.1f, "0.1"},  // float's shortest digits, not those of the widened double
      {1.0f, "1.0"},
      {-0.0f, "-0.0"},
      {0.0001f, "0.0001"},  // lies below the double 0.0001, yet is float's 0.0001
      {std::nextafter(0.0001f, 0.0f), "9.999999e-05"},
      {16777216.0f, "16777216.0"},       // 2^24 is still decimal
      {16777218.0f, "1.6777218e+07"},    // above 2^24: exponential
      {3.4028235e38f, "3.4028235e+38"},  // largest float
      {std::numeric_limits<float>::infinity(), "inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(plainNumberText(c.value), c.expected);
  }
}

}  // namespace
