#include "Flagwork/NumberText.hpp"

#include <errno.h>
#include <locale.h>
#include <stdlib.h>

#include <charconv>

#include "Platform/NumberText.hpp"

namespace flagwork {
namespace {

locale_t cLocale() {
  // Made once and never freed: the conversion must not follow the process locale.
  static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

bool isAsciiWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool parseNumberText(std::string_view text, double& value) {
  if (text.empty()) return false;
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 0x7f || isAsciiWhiteSpace(c)) return false;
  }
  // A copy ends the text with a NUL; an embedded NUL then stops the conversion short of the end.
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double converted = ::strtod_l(copy.c_str(), &end, cLocale());
  if (errno == ERANGE) return false;
  if (end != copy.c_str() + copy.size()) return false;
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

std::string doubleDescription(double value) { return platform::plainNumberText(value); }

}  // namespace flagwork
