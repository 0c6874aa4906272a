#include "Platform/NumberText.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using platform::parseIntegerText;
using platform::parseNumberText;
using platform::plainNumberText;

TEST(PlainNumberText, DoubleForms) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case kCases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {0.5, "0.5"},
      {-2.25, "-2.25"},
      {0.1, "0.1"},  // shortest digits, not 0.1000000000000000055
      {123.456, "123.456"},
      {0.0001, "0.0001"},                             // the smallest magnitude in decimal form
      {0.00009999, "9.999e-05"},                      // just below it: exponential
      {1e-05, "1e-05"},                               // integral mantissa has no ".0"
      {9007199254740992.0, "9007199254740992.0"},     // 2^53 itself is decimal
      {9007199254740994.0, "9.007199254740994e+15"},  // above 2^53: exponential
      {16777218.0, "16777218.0"},                     // the float bound does not apply
      {1e16, "1e+16"},
      {1.5e20, "1.5e+20"},
      {1e100, "1e+100"},   // three-digit exponent
      {5e-324, "5e-324"},  // smallest subnormal
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},  // the sign of a NaN is not shown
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

TEST(PlainNumberText, ReadsBackToTheSameValue) {
  const double kValues[] = {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e-7, 6.02214076e23, 1e-300, 123456789.123456789};
  for (double value : kValues) {
    const std::string text = plainNumberText(value);
    SCOPED_TRACE(text);
    double back = 0;
    ASSERT_TRUE(parseNumberText(text, back));
    EXPECT_EQ(back, value);
  }
}

TEST(NumberText, AcceptsWhatTheCConversionConsumesWhole) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case kCases[] = {
      {"1", 1.0},
      {"+7", 7.0},       // leading plus
      {"-0.5", -0.5},    // negative values are values, not flags
      {".5", 0.5},       // no digit before the point
      {"5.", 5.0},       // no digit after it
      {"1e-3", 0.001},   // exponent
      {"1E+3", 1000.0},  // upper-case exponent with sign
      {"0x1.8p1", 3.0},  // hexadecimal float
      {"0X10", 16.0},    // hexadecimal without binary exponent
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"2.2250738585072014e-308", std::numeric_limits<double>::min()},  // smallest normal: no range error
      {"0x1p-1074", std::numeric_limits<double>::denorm_min()},         // exact subnormal: no range error
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    double value = 42;
    ASSERT_TRUE(parseNumberText(c.text, value));
    EXPECT_EQ(value, c.expected);
  }
}

TEST(NumberText, AcceptsInfinityAndNanInAnyCase) {
  const char* kInfinities[] = {"inf", "INF", "+inf", "Infinity", "infinity"};
  for (const char* text : kInfinities) {
    SCOPED_TRACE(text);
    double value = 0;
    ASSERT_TRUE(parseNumberText(text, value));
    EXPECT_EQ(value, std::numeric_limits<double>::infinity());
  }
  double negative = 0;
  ASSERT_TRUE(parseNumberText("-inf", negative));
  EXPECT_EQ(negative, -std::numeric_limits<double>::infinity());

  const char* kNans[] = {"nan", "NaN", "-nan", "nan(123)", "nan(abc_1)", "nan()"};
  for (const char* text : kNans) {
    SCOPED_TRACE(text);
    double value = 0;
    ASSERT_TRUE(parseNumberText(text, value));
    EXPECT_TRUE(std::isnan(value));
  }
}

TEST(NumberText, RefusesAndLeavesTheValueAlone) {
  const std::string kCases[] = {
      "",                     // empty
      " 1",                   // leading blank
      "1 ",                   // trailing blank
      "1\t",                  // other white space
      "1,5",                  // decimal comma is never a decimal point
      "1e",                   // exponent without digits: not consumed whole
      "0x",                   // prefix without hex digits
      ".",                    // point alone
      "+",                    // sign alone
      "--1",                  // two signs
      "1.5.2",                // trailing garbage
      "infinit",              // neither inf nor infinity
      "nan(",                 // unclosed payload
      "1e999",                // overflow is a range error
      "-1e999",               // negative overflow too
      "1e-400",               // underflow to zero is a range error
      "1e-310",               // inexact subnormal is a range error
      std::string("1\0", 2),  // embedded NUL: not consumed whole
      "\xc2\xbd",             // not ASCII
      "１",                   // full-width digit, not ASCII
  };
  for (const std::string& text : kCases) {
    SCOPED_TRACE(testing::PrintToString(text));
    double value = 42;
    EXPECT_FALSE(parseNumberText(text, value));
    EXPECT_EQ(value, 42);
  }
}

TEST(IntegerText, AcceptsDecimalWithOptionalSignInRange) {
  struct Case {
    const char* text;
    int64_t expected;
  };
  const Case kCases[] = {
      {"0", 0},
      {"+7", 7},
      {"-3", -3},
      {"007", 7},  // leading zeros are still decimal
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"+9223372036854775807", std::numeric_limits<int64_t>::max()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    int64_t value = 42;
    ASSERT_TRUE(parseIntegerText(c.text, value));
    EXPECT_EQ(value, c.expected);
  }
}

TEST(IntegerText, RefusesEverythingElse) {
  const char* kCases[] = {
      "",                      // empty
      "+",                     // sign alone
      "-",                     // the standard-input name is no integer
      "+-5",                   // two signs (from_chars alone would take "-5")
      "5.0",                   // a number text, not an integer text
      "0x10",                  // hexadecimal
      " 5",                    // leading blank
      "5 ",                    // trailing blank
      "1e3",                   // exponent
      "9223372036854775808",   // one above the largest 64-bit value
      "-9223372036854775809",  // one below the smallest
      "99999999999999999999999",
  };
  for (const char* text : kCases) {
    SCOPED_TRACE(text);
    int64_t value = 42;
    EXPECT_FALSE(parseIntegerText(text, value));
    EXPECT_EQ(value, 42);
  }
}

TEST(FewestDigits, NearestOrUpwardAtTheFewestDigitsTaken) {
  const auto within = [](double value, double fraction) {
    return [=](double d) { return std::fabs(d - value) <= fraction * std::fabs(value); };
  };
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    bool upward;
    double fraction;  // accepted: within this fraction of the value
    double expected;
  };
  const Case cases[] = {
      {0.009999999999999995, false, 1e-6, 0.01},
      {0.30000000000000004, false, 1e-6, 0.3},
      {16.666666666666668, true, 1e-3, 16.67},
      {16.666666666666668, false, 1e-3, 16.67},
      {7.142857142857143, true, 1e-4, 7.143},
      {99.95, true, 1e-3, 100.0},                 // the digits carry over
      {-16.666666666666668, true, 1e-3, -16.66},  // towards +inf
      {-16.666666666666668, false, 1e-3, -16.67},
      {0.5, true, 0.0, 0.5},  // exact: nothing to round
      {0.0, true, 1e-3, 0.0},
      {inf, false, 1e-3, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(platform::fewestDigits(c.value, c.upward, within(c.value, c.fraction)), c.expected);
  }
  // Nothing taken: the value itself.
  EXPECT_EQ(platform::fewestDigits(1.25, false, [](double) { return false; }), 1.25);
}

}  // namespace
