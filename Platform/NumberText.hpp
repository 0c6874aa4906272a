#pragma once
// Plain text of a floating-point value, as printing shows it without a format.
//
// - The shortest digits that read back to the same value of the same type
//   (float values with float's own digits: 0.1f prints as "0.1").
// - Decimal form with at least one fraction digit ("1.0", "-0.0", "123.456")
//   for magnitudes from 0.0001 up to and including 2^53 (2^24 for float); the
//   exponential form outside that range ("1e-05", "1.5e+20", "1.6777218e+07"),
//   without a ".0" on an integral mantissa.
// - "nan" whatever its sign, "inf", "-inf".
// - Independent of the process locale: "." is always the decimal point.

#include <string>

namespace platform {

std::string plainNumberText(double value);
std::string plainNumberText(float value);

}  // namespace platform
