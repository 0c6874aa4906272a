// The number-text and integer-text rules and the printing of a double: whatever the bytes, an
// accepted text is ASCII without white space, an integer text is also a number text, a printed
// number reads back to the same value, and the fixed formats of the tables write what printf
// writes in the "C" locale.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"
#include "Platform/NumberText.hpp"

namespace {

bool sameDouble(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Printing and reading back: exact for every value the number rule can give (subnormals cannot
// be read back, since they lose precision, so they are not asked to).
void checkRoundTrip(double value) {
  const std::string text = platform::plainNumberText(value);
  FUZZ_CHECK(!text.empty());
  if (std::fpclassify(value) == FP_SUBNORMAL) return;
  double back = 0.0;
  FUZZ_CHECK(platform::parseNumberText(text, back));
  FUZZ_CHECK(std::isnan(value) ? std::isnan(back) : sameDouble(back, value));
}

// The tables' fixed formats against printf (the fuzz process keeps the "C" locale).
void checkFixedFormats(double value) {
  struct Format {
    const char* text;
    platform::FixedFormat format;
  };
  static constexpr Format kFormats[] = {
      {"% 011.9f", "% 011.9f"}, {"% 14.4f", "% 14.4f"}, {"%  13.8f", "%  13.8f"},
      {"% 12.7f", "% 12.7f"},   {"%8.3f", "%8.3f"},
  };
  for (const Format& f : kFormats) {
    char expected[512];
    const int n = std::snprintf(expected, sizeof expected, f.text, value);
    std::string actual;
    platform::appendFixed(actual, value, f.format);
    FUZZ_CHECK(n > 0 && actual == std::string_view(expected, static_cast<std::size_t>(n)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  double number = 12345.0;
  const bool isNumber = platform::parseNumberText(text, number);
  if (isNumber) {
    FUZZ_CHECK(!text.empty());
    for (char c : text) {
      const auto b = static_cast<unsigned char>(c);
      FUZZ_CHECK(b > 0x20 && b < 0x80 && b != 0x7F);
    }
    checkRoundTrip(number);
  } else {
    FUZZ_CHECK(number == 12345.0);  // a refusal leaves the value alone
  }

  std::int64_t integer = 777;
  if (platform::parseIntegerText(text, integer)) {
    FUZZ_CHECK(isNumber);
    std::int64_t back = 0;
    FUZZ_CHECK(platform::parseIntegerText(std::to_string(integer), back) && back == integer);
  } else {
    FUZZ_CHECK(integer == 777);
  }

  // Every bit pattern of a double prints and reads back, and prints in the fixed formats.
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    checkRoundTrip(raw);
    checkFixedFormats(raw);
  }
  return 0;
}
