#pragma once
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
//
//   std::string line;
//   auxiliary::appendFixed(line, 3.5, auxiliary::FixedFormat("% 011.9f"));  // " 3.500000000"

#include <string>

namespace auxiliary {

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

}  // namespace auxiliary
