#include "Platform/NumberText.hpp"

#include <charconv>
#include <cmath>
#include <type_traits>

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

}  // namespace

std::string plainNumberText(double value) { return plainText(value); }
std::string plainNumberText(float value) { return plainText(value); }

}  // namespace platform
