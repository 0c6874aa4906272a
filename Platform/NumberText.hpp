#pragma once
// Numbers as text, in one place, none of it depending on the process locale (the command-line
// parser sets it from the environment, yet "." stays the decimal point everywhere):
// the plain printing of a floating-point value, the fixed-point printing of the result tables,
// and the reading of number text and integer text.
//
//   platform::plainNumberText(0.5) == "0.5"
//   std::string line;  platform::appendFixed(line, 3.5, "% 011.9f");  // " 3.500000000"
//   double x;  if (platform::parseNumberText(field, x)) { ... }
//   int64_t n; if (platform::parseIntegerText(field, n)) { ... }

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// ---- Plain text ----
// Plain text of a floating-point value, as printing shows it without a format.
//
// - The shortest digits that read back to the same value of the same type
//   (float values with float's own digits: 0.1f prints as "0.1").
// - Decimal form with at least one fraction digit ("1.0", "-0.0", "123.456")
//   for magnitudes from 0.0001 up to and including 2^53 (2^24 for float); the
//   exponential form outside that range ("1e-05", "1.5e+20", "1.6777218e+07"),
//   without a ".0" on an integral mantissa.
// - "nan" whatever its sign, "inf", "-inf".

std::string plainNumberText(double value);
std::string plainNumberText(float value);

// ---- Fixed-point text ----
// Fixed-point printing of doubles, byte for byte what printf's "%f" conversion writes in the
// "C" locale, without printf: no format string is read at run time and no locale is consulted.
//
// A format is one printf conversion, checked when the program is compiled:
//   "%" flags [width] ["." [precision]] "f"
// with flags among ' ' (blank before a non-negative number), '+' (plus before it), '-' (pad on
// the right) and '0' (pad with zeros after the sign), each possibly repeated ("%  13.8f" is the
// same as "% 13.8f"). As in printf: no precision means 6 and "." alone means 0; the sign of a
// negative value is printed also when it rounds to zero, and for -0.0; NaN prints as "nan" (or
// "-nan" when its sign bit is set) and infinity as "inf", padded with blanks whatever the flags.
// Digits are those of the exact binary value rounded to the precision, halves to even.

class FixedFormat {
 public:
  consteval FixedFormat(const char* printfFormat) {  // NOLINT: implicit from a literal on purpose
    const char* p = printfFormat;
    if (*p++ != '%') invalidFormat();
    for (;; ++p) {
      if (*p == ' ') {
        space = true;
      } else if (*p == '+') {
        plus = true;
      } else if (*p == '-') {
        left = true;
      } else if (*p == '0') {
        zero = true;
      } else {
        break;
      }
    }
    width = readNumber(p);
    if (*p == '.') {
      ++p;
      precision = readNumber(p);
    }
    if (*p++ != 'f' || *p != '\0') invalidFormat();
    if (width > kLargestWidth || precision > kLargestPrecision) invalidFormat();
  }

  static constexpr int kLargestWidth = 100;
  static constexpr int kLargestPrecision = 100;

  int width = 0;
  int precision = 6;
  bool space = false;
  bool plus = false;
  bool left = false;
  bool zero = false;

 private:
  static consteval int readNumber(const char*& p) {
    int value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + (*p++ - '0');
      if (value > 1000) invalidFormat();
    }
    return value;
  }
  // Not a constant expression: a call of it from the constructor does not compile.
  static void invalidFormat() {}
};

// Appends value, formatted, to out.
void appendFixed(std::string& out, double value, const FixedFormat& format);

// ---- Number text and integer text ----
// Number text: not empty, all ASCII, no white space, and consumed whole by the C library's
// decimal conversion (strtod) in the "C" locale without a range error. So a leading "+" or "-",
// exponents, hexadecimal floats ("0x1.8p1"), "inf", "infinity", "nan" and "nan(...)" (any letter
// case) are numbers; "1,5", " 1", "1e", "0x" and values that overflow or lose precision as
// subnormals ("1e999", "1e-310") are not.
//
// Integer text: an optional "+" or "-" followed by one or more decimal digits and nothing else,
// within the signed 64-bit range.
//
// On refusal the output argument is left unchanged.

[[nodiscard]] bool parseNumberText(std::string_view text, double& value);

[[nodiscard]] bool parseIntegerText(std::string_view text, int64_t& value);

// ---- Fewer digits ----
// A finite value other than 0 as a person would write it: the decimal of the fewest significant
// digits (1 to 17) that `accept` takes, rounded to the nearest one at that count of digits, or up
// (towards +inf) with `upward`. The value itself when none is taken, and for 0 and non-numbers.
//
//   platform::fewestDigits(0.009999999999999995, false,
//                          [](double d) { return std::fabs(d - 0.01) < 1e-9; }) == 0.01
double fewestDigits(double value, bool upward, const std::function<bool(double)>& accept);

}  // namespace platform
