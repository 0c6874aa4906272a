#pragma once
// Terminal text styling: colours and styles as values, rendered to ANSI escape sequences.
//
// Escape form: ESC "[" codes ";"-joined "m" text ESC "[0m". One sequence holds the colour code
// first, then the style codes in the order they were applied. Styling an already styled text
// merges into that one sequence: a new colour replaces the old one, styles accumulate (a style
// applied twice is kept once). A text with neither colour nor style renders plain.
//
// This holds also for a text that was rendered before and so carries sequences of its own (a log
// line that styles a composed banner): each run of such a text merges the new colour and styles
// into its own sequence, and a plain run gets them alone. Only sequences made of the codes below
// and the reset code 0 are read as styling; any other escape stays literal text.
//
// Whether colour is used is decided once per process (colorOutputEnabled): on when TERM is set,
// its value in any letter case is not "dumb", and standard output is a terminal. The decision
// also governs text written to standard error. When it is off, every styled text renders plain.
//
//   std::string s = platform::StyledText("flag").with(platform::TextColor::magenta)
//                       .with(platform::TextStyle::underline).rendered();
//   // colour on: "\x1b[35;4mflag\x1b[0m"; colour off: "flag"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of each enumerator is its ANSI code.
enum class TextColor : int {
  red = 31,
  green = 32,
  blue = 34,
  magenta = 35,
  lightBlack = 90,
  lightRed = 91,
  lightBlue = 94,
};

enum class TextStyle : int {
  bold = 1,
  underline = 4,
};

class StyledText {
 public:
  // The text may carry escape sequences of this facility (see above).
  explicit StyledText(std::string text);

  // A copy with the colour replaced.
  [[nodiscard]] StyledText with(TextColor color) const;
  // A copy with the style added after those already applied.
  [[nodiscard]] StyledText with(TextStyle style) const;

  // The text as given, and the colour and styles applied to it through with().
  const std::string& text() const { return text_; }
  std::optional<TextColor> color() const { return color_; }
  const std::vector<TextStyle>& styles() const { return styles_; }

  // The escape form, regardless of the process-wide decision.
  std::string escaped() const;
  // The escape form when colorOn, else the plain text.
  std::string rendered(bool colorOn) const;
  // As rendered(colorOutputEnabled()).
  std::string rendered() const;

 private:
  // A stretch of the given text with the styling its own sequences gave it.
  struct Run {
    std::string text;
    std::optional<TextColor> color;
    std::vector<TextStyle> styles;
  };

  std::string text_;
  std::optional<TextColor> color_;
  std::vector<TextStyle> styles_;
  // The runs of text_ when it carries sequences of this facility; absent for a plain text.
  std::optional<std::vector<Run>> runs_;
};

// The rule itself: term is TERM's value or nullopt when unset.
bool decideColorOutput(std::optional<std::string_view> term, bool stdoutIsTerminal);

// The process-wide decision: decideColorOutput over the environment and standard output,
// taken on first use and kept for the life of the process (unless a ScopedColorOutput is alive).
bool colorOutputEnabled();

// Forces the decision for the lifetime of the object (for tests); nests.
class ScopedColorOutput {
 public:
  explicit ScopedColorOutput(bool enabled);
  ~ScopedColorOutput();
  ScopedColorOutput(const ScopedColorOutput&) = delete;
  ScopedColorOutput& operator=(const ScopedColorOutput&) = delete;

 private:
  std::optional<bool> previous_;
};

}  // namespace platform
