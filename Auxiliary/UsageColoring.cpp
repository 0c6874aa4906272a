/*
 * Styles one usage piece by its kind and then hands it to the CommandLine's own defaultFormat(),
 * which adds the layout. installUsageColoring() puts this pair behind the formatter that
 * printListing() calls for every piece.
 */
#include "Auxiliary/UsageColoring.hpp"

#include "Platform/TerminalStyle.hpp"

namespace auxiliary {

using OutputType = flagwork::CommandLine::OutputType;
using platform::StyledText;
using platform::TextColor;
using platform::TextStyle;

std::string colorUsagePiece(flagwork::CommandLine& commandLine, const std::string& text, OutputType type,
                            bool colorOn) {
  std::string styled;
  switch (type) {
    case OutputType::about:
      styled = text;
      break;
    case OutputType::error:
      styled = StyledText(text).with(TextColor::red).with(TextStyle::bold).rendered(colorOn);
      break;
    case OutputType::optionFlag:
      styled = StyledText(text).with(TextColor::magenta).with(TextStyle::underline).rendered(colorOn);
      break;
    case OutputType::optionHelp:
      styled = StyledText(text).with(TextColor::blue).rendered(colorOn);
      break;
  }
  // Styling comes before the layout, so the escape characters count in the flag column's fill.
  return commandLine.defaultFormat(styled, type);
}

void installUsageColoring(flagwork::CommandLine& commandLine, bool colorOn) {
  // colorOn is copied in, so later changes to the caller's flag do not reach the installed
  // formatter.
  commandLine.formatOutput = [&commandLine, colorOn](const std::string& text, OutputType type) {
    return colorUsagePiece(commandLine, text, type, colorOn);
  };
}

}  // namespace auxiliary
