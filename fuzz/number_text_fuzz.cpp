// The number-text and integer-text rules and the plain printing of a double: whatever the
// bytes, an accepted text is ASCII without white space, an integer text is also a number text,
// and a printed number reads back to the same value.
#include <cmath>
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

  // Every bit pattern of a double prints and reads back.
  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    checkRoundTrip(raw);
  }
  return 0;
}
