#pragma once
// Number text and integer text: the rules for option values and input fields, and the plain
// printing of a double. None of these depends on the process locale (the command-line parser
// sets it from the environment, yet "." stays the decimal point everywhere).
//
// Number text: not empty, all ASCII, no white space, and consumed whole by the C library's
// decimal conversion (strtod) in the "C" locale without a range error. So a leading "+" or "-",
// exponents, hexadecimal floats ("0x1.8p1"), "inf", "infinity", "nan" and "nan(...)" (any letter
// case) are numbers; "1,5", " 1", "1e", "0x" and values that overflow or lose precision as
// subnormals ("1e999", "1e-310") are not.
//
// Integer text: an optional "+" or "-" followed by one or more decimal digits and nothing else,
// within the signed 64-bit range.
//
//   double x;  if (flagwork::parseNumberText(field, x)) { ... }
//   int64_t n; if (flagwork::parseIntegerText(field, n)) { ... }
//   flagwork::doubleDescription(0.5) == "0.5"
//
// On refusal the output argument is left unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace flagwork {

[[nodiscard]] bool parseNumberText(std::string_view text, double& value);

[[nodiscard]] bool parseIntegerText(std::string_view text, int64_t& value);

// The shortest digits that read back to the same double, in plain form:
//   "0.0", "-0.0", "1.0", "0.5", "123.456", "9007199254740992.0" (decimal, ".0" added when integral)
//   "1e-05", "1.5e+20", "1e+16" (exponential when the magnitude is above 2^53 or below 0.0001)
//   "nan" (whatever its sign), "inf", "-inf"
std::string doubleDescription(double value);

}  // namespace flagwork
