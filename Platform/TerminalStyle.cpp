/*
 * Parses a text's own escape sequences into runs, merges styling applied later onto each run, and
 * makes the process-wide colour decision. The constructor splits text_ at each sequence
 * readSequence accepts, applying its codes to the styling in force. escaped renders either the
 * whole text under one sequence or each run under its own merged one. colorOutputEnabled answers
 * from a test override when one is set, else from a detection made once.
 */
#include "Platform/TerminalStyle.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

std::optional<bool>& colorOverride() {
  // Unset while no ScopedColorOutput is alive; it is read on every call of colorOutputEnabled.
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
    // Only ASCII capitals are folded, so "DUMB" matches "dumb" whatever the locale.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<TextColor> colorOfCode(int code) {
  switch (code) {
    case 31:
    case 32:
    case 34:
    case 35:
    case 90:
    case 91:
    case 94:
      // The cast holds only because each listed case equals a TextColor enumerator's value.
      return static_cast<TextColor>(code);
    default:
      return std::nullopt;
  }
}

bool isStyleCode(int code) { return code == 1 || code == 4; }

// Reads a sequence ESC "[" codes "m" starting at text[at] whose codes are all ours (or the reset
// 0); answers false for anything else, which then stays literal text.
bool readSequence(std::string_view text, size_t at, std::vector<int>& codes, size_t& next) {
  if (text.substr(at, 2) != "\x1b[") return false;
  codes.clear();
  size_t i = at + 2;
  for (;;) {
    int code = 0;
    size_t digits = 0;
    // At most three digits per code: ESC "[031m" reads as 31, while a fourth digit leaves a
    // character that is neither ';' nor 'm', so the sequence is refused.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
      code = code * 10 + (text[i] - '0');
      ++i;
      ++digits;
    }
    // An empty code, as in ESC "[m", or a sequence cut off by the end of the text is refused.
    if (digits == 0 || i >= text.size()) return false;
    if (code != 0 && !colorOfCode(code) && !isStyleCode(code)) return false;
    codes.push_back(code);
    if (text[i] == 'm') break;
    if (text[i] != ';') return false;
    ++i;
  }
  next = i + 1;
  return true;
}

void addStyle(std::vector<TextStyle>& styles, TextStyle style) {
  if (std::find(styles.begin(), styles.end(), style) == styles.end()) styles.push_back(style);
}

std::string sequence(const std::string& text, std::optional<TextColor> color,
                     const std::vector<TextStyle>& styles) {
  // With nothing to apply, the text comes back with no sequence and no reset.
  if (!color && styles.empty()) return text;
  std::string out = "\x1b[";
  bool first = true;
  auto addCode = [&](int code) {
    if (!first) out += ';';
    out += std::to_string(code);
    first = false;
  };
  if (color) addCode(static_cast<int>(*color));
  for (TextStyle style : styles) addCode(static_cast<int>(style));
  out += 'm';
  out += text;
  out += "\x1b[0m";
  return out;
}

}  // namespace

StyledText::StyledText(std::string text) : text_(std::move(text)) {
  if (text_.find('\x1b') == std::string::npos) return;
  std::vector<Run> runs;
  Run current;  // the styling in force and the text gathered under it
  bool styled = false;
  std::vector<int> codes;
  size_t i = 0;
  while (i < text_.size()) {
    size_t next = 0;
    if (text_[i] == '\x1b' && readSequence(text_, i, codes, next)) {
      styled = true;
      // Gathered text closes as a run under the styling it was read with; that styling carries on
      // to later text.
      if (!current.text.empty()) {
        runs.push_back(current);
        current.text.clear();
      }
      for (int code : codes) {
        if (code == 0) {
          current.color.reset();
          current.styles.clear();
        } else if (std::optional<TextColor> color = colorOfCode(code)) {
          current.color = color;
        } else {
          addStyle(current.styles, static_cast<TextStyle>(code));
        }
      }
      i = next;
    } else {
      current.text += text_[i];
      ++i;
    }
  }
  if (!current.text.empty()) runs.push_back(std::move(current));
  // Escape bytes that formed no accepted sequence leave runs_ absent, and the text counts as
  // plain. ESC "[31m" ab ESC "[0m" cd gives ab in red and cd unstyled; a sequence with no text
  // after it adds no run.
  if (styled) runs_ = std::move(runs);
}

StyledText StyledText::with(TextColor color) const {
  StyledText copy = *this;
  copy.color_ = color;
  return copy;
}

StyledText StyledText::with(TextStyle style) const {
  StyledText copy = *this;
  addStyle(copy.styles_, style);
  return copy;
}

std::string StyledText::escaped() const {
  if (!color_ && styles_.empty()) return text_;
  if (!runs_) return sequence(text_, color_, styles_);
  // Each run merges what was applied on top of its own styling into one sequence.
  std::string out;
  for (const Run& run : *runs_) {
    std::vector<TextStyle> styles = run.styles;
    for (TextStyle style : styles_) addStyle(styles, style);
    // The colour from with() replaces a run's own, and its styles join after the run's. The
    // example above with bold applied gives ESC "[31;1m" ab ESC "[0m" then ESC "[1m" cd ESC "[0m".
    out += sequence(run.text, color_ ? color_ : run.color, styles);
  }
  return out;
}

std::string StyledText::rendered(bool colorOn) const { return colorOn ? escaped() : text_; }

std::string StyledText::rendered() const { return rendered(colorOutputEnabled()); }

bool decideColorOutput(std::optional<std::string_view> term, bool stdoutIsTerminal) {
  return term.has_value() && !equalsIgnoringAsciiCase(*term, "dumb") && stdoutIsTerminal;
}

bool colorOutputEnabled() {
  if (colorOverride()) return *colorOverride();
  // A function-local static, so the environment and terminal are examined at most once. An
  // override present at the first call puts detection off until a call without one.
  static const bool decided = detectColorOutput();
  return decided;
}

// previous_ copies the override in force, possibly none, so nested objects restore the outer state
// as they end.
ScopedColorOutput::ScopedColorOutput(bool enabled) : previous_(colorOverride()) { colorOverride() = enabled; }

ScopedColorOutput::~ScopedColorOutput() { colorOverride() = previous_; }

}  // namespace platform
