#include "SeriesInput/NumberField.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Platform/NumberText.hpp"

namespace seriesinput {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What the scan of a plain decimal form found.
struct PlainDecimal {
  bool nonZeroDigit = false;  // a digit other than 0 before the exponent
  bool exact = false;         // value holds the correctly rounded result already
  double value = 0.0;
};

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Checks the plain decimal form in full: [+-] digits [. digits] [(e|E) [+-] digits], with at
// least one digit before the exponent. When the digits, read as an integer m, stay within
// 2^53 and the decimal exponent e within 22, m and 10^|e| are exact doubles and one
// correctly rounded product or quotient is the correctly rounded value of the text.
bool scanPlainDecimal(std::string_view text, PlainDecimal& out) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // m takes the digits while it stays within 2^53; a digit beyond that is dropped and
  // scales the value by ten, and m no longer holds the digits when a dropped one is not 0.
  constexpr std::uint64_t kFull = (std::uint64_t{1} << 53) / 10;
  std::uint64_t m = 0;
  unsigned dropped = 0;
  unsigned nonZero = 0;
  std::int64_t exponent = 0;
  std::size_t digits = 0;
  const std::size_t integerStart = i;
  for (; i < n && isDigit(text[i]); ++i) {
    const unsigned d = static_cast<unsigned>(text[i] - '0');
    nonZero |= d;
    if (m <= kFull) {
      m = m * 10 + d;
    } else {
      dropped |= d;
      exponent += 1;
    }
  }
  digits += i - integerStart;
  if (i < n && text[i] == '.') {
    const std::size_t fractionStart = ++i;
    for (; i < n && isDigit(text[i]); ++i) {
      const unsigned d = static_cast<unsigned>(text[i] - '0');
      nonZero |= d;
      if (m <= kFull) {
        m = m * 10 + d;
        exponent -= 1;
      } else {
        dropped |= d;
      }
    }
    digits += i - fractionStart;
  }
  out.nonZeroDigit = nonZero != 0;
  const bool mFits = dropped == 0;
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    const std::size_t exponentStart = i;
    std::int64_t written = 0;
    for (; i < n && isDigit(text[i]); ++i) {
      if (written < 100000) written = written * 10 + (text[i] - '0');
    }
    if (i == exponentStart) return false;
    exponent += negativeExponent ? -written : written;
  }
  if (i != n) return false;
  if (mFits && m <= (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
    const double mantissa = static_cast<double>(m);
    const double magnitude =
        exponent >= 0 ? mantissa * kExactPowersOfTen[exponent] : mantissa / kExactPowersOfTen[-exponent];
    out.value = negative ? -magnitude : magnitude;
    out.exact = true;
  }
  return true;
}

}  // namespace

bool parseNumberField(std::string_view text, double& value) {
  if (text.empty()) return false;
  PlainDecimal plain;
  if (scanPlainDecimal(text, plain)) {
    // A zero from zero digits is exact; a zero from non-zero digits is an underflow,
    // which the C library refuses below.
    if (plain.exact && (plain.value != 0.0 || !plain.nonZeroDigit)) {
      value = plain.value;
      return true;
    }
    // from_chars takes no "+"; the form is checked already, so the rest is a number.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    double converted = 0;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), converted);
    const double magnitude = std::fabs(converted);
    // Inside the normal range both conversions round the same exact value the same way.
    // At its ends (overflow, underflow, a result rounded to the smallest or largest normal)
    // the C library decides, so that its range errors are kept to the letter.
    const bool normal =
        magnitude > std::numeric_limits<double>::min() && magnitude < std::numeric_limits<double>::max();
    const bool exactZero = converted == 0.0 && !plain.nonZeroDigit;
    if (ec == std::errc() && end == text.data() + text.size() && (normal || exactZero)) {
      value = converted;
      return true;
    }
  }
  // Every other form, and the ends of the range, follow the number-text rule itself.
  return platform::parseNumberText(text, value);
}

}  // namespace seriesinput
