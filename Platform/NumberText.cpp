#include "Platform/NumberText.hpp"

#include <errno.h>
#include <locale.h>
#include <stdlib.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <type_traits>

#include "Platform/Precondition.hpp"

namespace platform {
namespace {

template <class T>
std::string plainText(T value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The bounds are compared in the value's own type: the float nearest 0.0001 lies
  // below the double 0.0001 and still prints as "0.0001".
  const T largestDecimal = std::is_same_v<T, float> ? T(16777216.0) : T(9007199254740992.0);
  const T magnitude = std::fabs(value);
  const bool exponential = magnitude > largestDecimal || (magnitude != T(0) && magnitude < T(0.0001));
  char buffer[128];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    exponential ? std::chars_format::scientific : std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  if (!exponential && text.find('.') == std::string::npos) text += ".0";
  return text;
}

// A GCC and clang extension, which -Wpedantic would otherwise report.
__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL,
                                          10000000000000000000ULL};
constexpr int kFastPrecisionLimit = 19;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the `count` lowest decimal digits of d, with leading zeros, ending just before `end`.
// Groups of four digits are split off first so that their pairs do not wait on each other.
void writeDigits(char* end, std::uint64_t d, int count) {
  for (; count >= 4; count -= 4) {
    const auto group = static_cast<unsigned>(d % 10000);
    d /= 10000;
    std::memcpy(end - 2, kDigitPairs + 2 * (group % 100), 2);
    std::memcpy(end - 4, kDigitPairs + 2 * (group / 100), 2);
    end -= 4;
  }
  for (; count > 0; --count) {
    *--end = static_cast<char>('0' + d % 10);
    d /= 10;
  }
}
constexpr double kFastMagnitudeLimit = 0x1p53;

// The digits of a, 0 <= a < 2^53, rounded to `precision` (<= 19) decimals, halves to even.
// Integer part I and fraction f = a - I are both exact; f = m 2^-s exactly, so f 10^p =
// m 10^p / 2^s is rounded in 128-bit integers without any inexact step.
char* fastDigits(char* p, double a, int precision) {
  std::uint64_t whole = static_cast<std::uint64_t>(a);
  const double fraction = a - static_cast<double>(whole);
  const std::uint64_t scale = kPowersOfTen[precision];
  std::uint64_t digits = 0;
  if (fraction != 0.0) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(fraction);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = biased == 0 ? mantissa : mantissa | (std::uint64_t{1} << 52);
    const int shift = biased == 0 ? 1074 : 1075 - biased;  // fraction = m 2^-shift, shift >= 53
    // Beyond 2^127 the product (below 2^117) is under a half: the digits are all zero.
    if (shift < 128) {
      const u128 product = static_cast<u128>(m) * scale;
      u128 quotient = product >> shift;
      const u128 rest = product - (quotient << shift);
      const u128 half = static_cast<u128>(1) << (shift - 1);
      const std::uint64_t lastDigitParity =
          precision == 0 ? whole & 1 : static_cast<std::uint64_t>(quotient) & 1;
      if (rest > half || (rest == half && lastDigitParity == 1)) quotient += 1;
      digits = static_cast<std::uint64_t>(quotient);
      if (digits == scale) {  // the fraction rounded up into the integer part
        whole += 1;
        digits = 0;
      }
    }
  }
  p = std::to_chars(p, p + 20, whole).ptr;
  if (precision > 0) {
    *p++ = '.';
    p += precision;
    writeDigits(p, digits, precision);
  }
  return p;
}

locale_t cLocale() {
  // Made once and never freed: the conversion must not follow the process locale.
  static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

bool isAsciiWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string plainNumberText(double value) { return plainText(value); }
std::string plainNumberText(float value) { return plainText(value); }

void appendFixed(std::string& out, double value, const FixedFormat& format) {
  // Sign, up to 309 integer digits, the point and the decimals.
  char body[1 + 309 + 1 + FixedFormat::kLargestPrecision + 8];
  char* p = body;
  if (std::signbit(value)) {
    *p++ = '-';
  } else if (format.plus) {
    *p++ = '+';
  } else if (format.space) {
    *p++ = ' ';
  }
  const std::size_t signLength = static_cast<std::size_t>(p - body);
  const bool finite = std::isfinite(value);
  if (!finite) {
    std::memcpy(p, std::isnan(value) ? "nan" : "inf", 3);
    p += 3;
  } else {
    const double a = std::fabs(value);
    if (a < kFastMagnitudeLimit && format.precision <= kFastPrecisionLimit) {
      p = fastDigits(p, a, format.precision);
    } else {
      // std::to_chars prints the exact binary value rounded to the precision, as printf does.
      const auto [end, ec] =
          std::to_chars(p, body + sizeof body, a, std::chars_format::fixed, format.precision);
      ZV_PRECONDITION(ec == std::errc());
      p = end;
    }
  }
  const std::size_t length = static_cast<std::size_t>(p - body);
  const std::size_t width = static_cast<std::size_t>(format.width);
  const std::size_t fill = length < width ? width - length : 0;
  // One resize and plain copies: cheaper than several appends for these short fields.
  const std::size_t old = out.size();
  out.resize(old + length + fill);
  char* dst = out.data() + old;
  if (fill == 0) {
    std::memcpy(dst, body, length);
  } else if (format.left) {
    std::memcpy(dst, body, length);
    std::memset(dst + length, ' ', fill);
  } else if (format.zero && finite) {
    std::memcpy(dst, body, signLength);
    std::memset(dst + signLength, '0', fill);
    std::memcpy(dst + signLength + fill, body + signLength, length - signLength);
  } else {
    std::memset(dst, ' ', fill);
    std::memcpy(dst + fill, body, length);
  }
}

bool parseNumberText(std::string_view text, double& value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 0x7f || isAsciiWhiteSpace(c)) return false;
  }
  // A copy ends the text with a NUL; an embedded NUL then stops the conversion short of the end.
  // Short texts (all real numbers) are copied to the stack: the reader of the input tables comes
  // here for its unusual fields, and a heap copy per field would cost more than the conversion.
  char small[64];
  std::string large;
  const char* start;
  if (text.size() < sizeof small) {
    std::memcpy(small, text.data(), text.size());
    small[text.size()] = '\0';
    start = small;
  } else {
    large.assign(text);
    start = large.c_str();
  }
  char* end = nullptr;
  errno = 0;
  const double converted = ::strtod_l(start, &end, cLocale());
  if (errno == ERANGE) return false;
  if (end != start + text.size()) return false;
  value = converted;
  return true;
}

bool parseIntegerText(std::string_view text, int64_t& value) {
  size_t start = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) start = 1;
  if (start == text.size()) return false;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // from_chars takes "-" but not "+"; the digits alone are known to be well formed here.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  int64_t converted = 0;
  const auto result = std::from_chars(first, text.data() + text.size(), converted);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  value = converted;
  return true;
}

double fewestDigits(double value, bool upward, const std::function<bool(double)>& accept) {
  if (!std::isfinite(value) || value == 0.0) return value;
  for (int precision = 0; precision < 17; ++precision) {
    // "d.ddde+x": the value rounded to the nearest at precision + 1 digits. Its digits, read as an
    // integer of at most 17 digits, are raised by one where rounding up asks for more than the
    // nearest gave, so that no decimal arithmetic in binary blurs the candidate.
    char text[64];
    const auto printed =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, precision);
    if (printed.ec != std::errc()) return value;
    double candidate = 0.0;
    if (std::from_chars(text, printed.ptr, candidate).ec != std::errc()) return value;
    if (upward && candidate < value) {
      const std::string_view shown(text, static_cast<size_t>(printed.ptr - text));
      const size_t e = shown.find('e');
      std::string digits;
      for (const char c : shown.substr(0, e))
        if (c != '.' && c != '-') digits += c;
      int64_t mantissa = 0;
      int64_t exponent = 0;
      if (!parseIntegerText(digits, mantissa) || !parseIntegerText(shown.substr(e + 1), exponent))
        return value;
      // Towards +inf: a negative mantissa's magnitude goes down.
      mantissa = value < 0.0 ? -mantissa + 1 : mantissa + 1;
      const std::string raised = std::to_string(mantissa) + "e" + std::to_string(exponent - precision);
      if (!parseNumberText(raised, candidate)) return value;
    }
    if (accept(candidate)) return candidate;
  }
  return value;
}

}  // namespace platform
