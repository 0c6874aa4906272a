#include "Platform/TerminalStyle.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

std::optional<bool>& colorOverride() {
  static std::optional<bool> value;
  return value;
}

bool detectColorOutput() {
  const char* term = std::getenv("TERM");
  std::optional<std::string_view> termValue;
  if (term != nullptr) termValue = term;
  return decideColorOutput(termValue, ::isatty(STDOUT_FILENO) == 1);
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

StyledText StyledText::with(TextColor color) const {
  StyledText copy = *this;
  copy.color_ = color;
  return copy;
}

StyledText StyledText::with(TextStyle style) const {
  StyledText copy = *this;
  if (std::find(copy.styles_.begin(), copy.styles_.end(), style) == copy.styles_.end()) {
    copy.styles_.push_back(style);
  }
  return copy;
}

std::string StyledText::escaped() const {
  if (!color_ && styles_.empty()) return text_;
  std::string out = "\x1b[";
  bool first = true;
  auto addCode = [&](int code) {
    if (!first) out += ';';
    out += std::to_string(code);
    first = false;
  };
  if (color_) addCode(static_cast<int>(*color_));
  for (TextStyle style : styles_) addCode(static_cast<int>(style));
  out += 'm';
  out += text_;
  out += "\x1b[0m";
  return out;
}

std::string StyledText::rendered(bool colorOn) const { return colorOn ? escaped() : text_; }

std::string StyledText::rendered() const { return rendered(colorOutputEnabled()); }

bool decideColorOutput(std::optional<std::string_view> term, bool stdoutIsTerminal) {
  return term.has_value() && !equalsIgnoringAsciiCase(*term, "dumb") && stdoutIsTerminal;
}

bool colorOutputEnabled() {
  if (colorOverride()) return *colorOverride();
  static const bool decided = detectColorOutput();
  return decided;
}

ScopedColorOutput::ScopedColorOutput(bool enabled) : previous_(colorOverride()) { colorOverride() = enabled; }

ScopedColorOutput::~ScopedColorOutput() { colorOverride() = previous_; }

}  // namespace platform
