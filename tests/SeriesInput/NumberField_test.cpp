#include "SeriesInput/NumberField.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Platform/NumberText.hpp"

namespace {

// parseNumberField must give parseNumberText's answer for every text: the same verdict,
// the same bits of the value, and an untouched value on refusal.
void expectSameAsNumberText(const std::vector<std::string>& texts) {
  int failures = 0;
  for (const std::string& text : texts) {
    double expected = 42.0;
    double actual = 42.0;
    const bool expectedOk = platform::parseNumberText(text, expected);
    const bool actualOk = seriesinput::parseNumberField(text, actual);
    const bool same = expectedOk == actualOk &&
                      (std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual) ||
                       (std::isnan(expected) && std::isnan(actual)));
    if (!same && ++failures <= 10) {
      ADD_FAILURE() << testing::PrintToString(text) << ": " << actualOk << " " << actual << " instead of "
                    << expectedOk << " " << expected;
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(NumberField, EdgeCasesLikeNumberText) {
  expectSameAsNumberText({
      // the plain decimal forms
      "1",
      "+7",
      "-0.5",
      ".5",
      "5.",
      "1e-3",
      "1E+3",
      "007.2500",
      "-0",
      "+0",
      "0.000",
      "0e999999999999999999",
      "123456789012345678901234567890",
      "0.1000000000000000055511151231257827",
      // at the ends of the normal range: the C library decides
      "2.2250738585072014e-308",  // the smallest normal: accepted
      "2.2250738585072011e-308",  // rounds up to the smallest normal
      "2.2250738585072009e-308",  // the largest subnormal, inexact: range error
      "4.9e-324",
      "1e-310",
      "1e-400",
      "-1e-400",
      "1e-99999999999999999999",
      "1.7976931348623157e308",       // the largest double
      "1.7976931348623158e308",       // rounds down to it
      "1.797693134862315807937e308",  // the overflow threshold
      "1.8e308",
      "1e999",
      "-1e999",
      "1e99999999999999999999",
      // not plain decimal: the C library's forms and refusals
      "0x1.8p1",
      "0X10",
      "0x1p-1074",
      "0x",
      "inf",
      "-Infinity",
      "nan",
      "nan(123)",
      "nan(",
      "",
      " 1",
      "1 ",
      "1\t",
      "1,5",
      "1e",
      "1e+",
      ".",
      "+",
      "-",
      "--1",
      "+-1",
      "-+1",
      "1.5.2",
      "1e5.5",
      "e5",
      ".e1",
      "1..2",
      "infinit",
      std::string("1\0", 2),
      "\xc2\xbd",
      // longer than the stack buffer
      "0." + std::string(80, '0') + "1",
      std::string(70, '9') + "e-70",
      std::string(70, '1') + "x",
      "0x" + std::string(70, 'f'),
  });
}

TEST(NumberField, GeneratedTextsLikeNumberText) {
  std::mt19937_64 gen(99);
  std::vector<std::string> texts;
  char buffer[512];
  // Doubles of every exponent, printed as they come out of other programs.
  std::uniform_int_distribution<int> digits(1, 17);
  for (int i = 0; i < 30000; ++i) {
    const double v = std::bit_cast<double>(gen());
    std::snprintf(buffer, sizeof buffer, "%.*g", digits(gen), v);
    texts.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.*e", digits(gen), v);
    texts.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%a", v);
    texts.emplace_back(buffer);
  }
  // Table-like values in fixed notation, some with a plus sign.
  std::uniform_real_distribution<double> uniform(-1e4, 1e4);
  std::uniform_int_distribution<int> decimals(0, 12);
  for (int i = 0; i < 30000; ++i) {
    std::snprintf(buffer, sizeof buffer, i % 3 == 0 ? "%+.*f" : "%.*f", decimals(gen), uniform(gen));
    texts.emplace_back(buffer);
  }
  // Random strings over the characters of numbers: mostly refusals, some odd numbers.
  const std::string alphabet = "0123456789..eE+-0x";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(1, 12);
  for (int i = 0; i < 30000; ++i) {
    std::string text;
    for (int k = length(gen); k > 0; --k) text += alphabet[pick(gen)];
    texts.push_back(text);
  }
  // Near the underflow and overflow thresholds, with many digits.
  std::uniform_int_distribution<std::uint64_t> mantissa(1, 99999999999999999);
  std::uniform_int_distribution<int> lowExponent(-345, -290);
  std::uniform_int_distribution<int> highExponent(290, 325);
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(buffer, sizeof buffer, "%llue%d", static_cast<unsigned long long>(mantissa(gen)),
                  lowExponent(gen));
    texts.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "-%llue%d", static_cast<unsigned long long>(mantissa(gen)),
                  highExponent(gen));
    texts.emplace_back(buffer);
  }
  expectSameAsNumberText(texts);
}

}  // namespace
