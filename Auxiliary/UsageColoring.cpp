#include "Auxiliary/UsageColoring.hpp"

#include "Platform/TerminalStyle.hpp"

namespace auxiliary {

using OutputType = flagwork::CommandLine::OutputType;
using platform::StyledText;
using platform::TextColor;
using platform::TextStyle;

std::string colorUsagePiece(flagwork::CommandLine& commandLine, const std::string& text, OutputType type) {
  std::string styled;
  switch (type) {
    case OutputType::about:
      styled = text;
      break;
    case OutputType::error:
      styled = StyledText(text).with(TextColor::red).with(TextStyle::bold).rendered();
      break;
    case OutputType::optionFlag:
      styled = StyledText(text).with(TextColor::magenta).with(TextStyle::underline).rendered();
      break;
    case OutputType::optionHelp:
      styled = StyledText(text).with(TextColor::blue).rendered();
      break;
  }
  return commandLine.defaultFormat(styled, type);
}

void installUsageColoring(flagwork::CommandLine& commandLine) {
  commandLine.formatOutput = [&commandLine](const std::string& text, OutputType type) {
    return colorUsagePiece(commandLine, text, type);
  };
}

}  // namespace auxiliary
