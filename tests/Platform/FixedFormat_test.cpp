#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Platform/NumberText.hpp"

namespace {

struct Format {
  const char* text;
  platform::FixedFormat format;
};

// The tables' own formats first, then others that exercise every flag, a missing
// precision, precision 0 (ties on the units digit) and precisions beyond the fast path.
const Format kFormats[] = {
    {"% 011.9f", "% 011.9f"}, {"% 14.4f", "% 14.4f"}, {"%  13.8f", "%  13.8f"}, {"% 12.7f", "% 12.7f"},
    {"%8.3f", "%8.3f"},       {"%f", "%f"},           {"%+.0f", "%+.0f"},       {"%-12.2f", "%-12.2f"},
    {"%012.1f", "%012.1f"},   {"%+ 9.f", "%+ 9.f"},   {"%.19f", "%.19f"},       {"%.25f", "%.25f"},
};

std::string viaPrintf(const char* format, double value) {
  std::vector<char> buffer(512);
  const int n = std::snprintf(buffer.data(), buffer.size(), format, value);
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string viaAppend(const platform::FixedFormat& format, double value) {
  std::string out = "<";  // appended, not replaced
  platform::appendFixed(out, value, format);
  return out.substr(1);
}

// Compares every format on every value; stops after a few reports.
void expectAllLikePrintf(const std::vector<double>& values) {
  int failures = 0;
  for (const Format& f : kFormats) {
    for (double v : values) {
      const std::string expected = viaPrintf(f.text, v);
      const std::string actual = viaAppend(f.format, v);
      if (actual != expected && ++failures <= 10) {
        ADD_FAILURE() << f.text << " of " << std::hexfloat << v << std::defaultfloat << ": \"" << actual
                      << "\" instead of \"" << expected << "\"";
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(FixedFormat, Examples) {
  EXPECT_EQ(viaAppend("% 011.9f", 3.5), " 3.500000000");
  EXPECT_EQ(viaAppend("% 011.9f", -0.0), "-0.000000000");
  EXPECT_EQ(viaAppend("% 14.4f", 1700.5), "     1700.5000");
  EXPECT_EQ(viaAppend("%  13.8f", 9.999999996), "  10.00000000");  // a digit more after rounding
  EXPECT_EQ(viaAppend("% 011.9f", std::numeric_limits<double>::infinity()), "        inf");
  EXPECT_EQ(viaAppend("%8.3f", -std::numeric_limits<double>::quiet_NaN()), "    -nan");
}

TEST(FixedFormat, SpecialValuesLikePrintf) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double kSpecial[] = {
      nan, -nan, inf, -inf, 0.0, -0.0, 1e300, -1e300, DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN,
      std::numeric_limits<double>::denorm_min(),
      // round up into one more integer digit
      9.9999999995, 9.99999999951, 99.99995, 999999.99999999, 0.9999, 0.99995, -0.0005, -0.00049999,
      // negative values that round to zero keep their sign
      -1e-12, -4e-10, -0.4,
      // exact ties (dyadic numbers ending in 5 one place beyond the precision): halves go to even
      0.5, 1.5, 2.5, -3.5, 0.125, 0.375, 0.03125, 0.09375, 0.00390625, 0.001953125, 0.0009765625,
      0.0029296875, 1.0009765625, 12345.0009765625, 4503599627370495.5, 4503599627370496.5,
      // near and beyond 2^53, where the integer digits no longer fit the fast path
      9007199254740991.0, 9007199254740992.0, 9007199254740994.0, 1e16, 1e19, 1.8446744073709552e19, 1e22,
      1e23,
      // ordinary table values
      0.1, 0.2, 0.3, 1.0 / 3.0, 2.0 / 3.0, 3.141592653589793, -2.718281828459045, 1296.0 * 0.0712345, 1e-5,
      5e-10, 4.9999999999e-10, 123456789.123456789};
  expectAllLikePrintf(std::vector<double>(std::begin(kSpecial), std::end(kSpecial)));
}

TEST(FixedFormat, RandomValuesLikePrintf) {
  std::mt19937_64 gen(20240611);
  std::vector<double> values;
  // Any bit pattern: every exponent, subnormals, NaNs with payloads.
  for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<double>(gen()));
  // Values of table size, over many decades.
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> decade(-12, 17);
  for (int i = 0; i < 100000; ++i) values.push_back(mantissa(gen) * std::pow(10.0, decade(gen)));
  // Dyadic values with few bits: many exact ties at every precision.
  std::uniform_int_distribution<std::int64_t> numerator(-(std::int64_t{1} << 40), std::int64_t{1} << 40);
  std::uniform_int_distribution<int> power(0, 45);
  for (int i = 0; i < 50000; ++i)
    values.push_back(std::ldexp(static_cast<double>(numerator(gen)), -power(gen)));
  // Just below and above decimal rounding boundaries.
  for (int i = 0; i < 20000; ++i) {
    const double boundary = std::round(mantissa(gen) * 1e6) / 1e6 + 5e-10;
    values.push_back(std::nextafter(boundary, 0.0));
    values.push_back(boundary);
    values.push_back(std::nextafter(boundary, 1.0));
  }
  expectAllLikePrintf(values);
}

TEST(FixedFormat, ParsesFlagsWidthAndPrecision) {
  struct Case {
    platform::FixedFormat format;
    int width, precision;
    bool space, plus, left, zero;
  };
  const Case kCases[] = {
      {"% 011.9f", 11, 9, true, false, false, true},
      {"%  13.8f", 13, 8, true, false, false, false},  // a repeated flag counts once
      {"%f", 0, 6, false, false, false, false},        // no precision: 6
      {"%5.f", 5, 0, false, false, false, false},      // "." alone: 0
      {"%-+0 3.2f", 3, 2, true, true, true, true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.format.width, c.width);
    EXPECT_EQ(c.format.precision, c.precision);
    EXPECT_EQ(c.format.space, c.space);
    EXPECT_EQ(c.format.plus, c.plus);
    EXPECT_EQ(c.format.left, c.left);
    EXPECT_EQ(c.format.zero, c.zero);
  }
}

}  // namespace
