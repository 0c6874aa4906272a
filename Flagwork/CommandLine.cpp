/*
 * Parses an argument list against registered options and lays out the usage listing. parse() walks
 * the arguments once: findOption() resolves a flag, getFlagValues() gathers the texts offered to
 * it, setValue() receives them, and markConsumed clears the taken positions from a copy of the
 * arguments, whose leftovers become unparsedArguments(). printListing() passes each piece through
 * formatOutput or defaultFormat(), and the flag column width is cached until the next
 * registration. Characters are counted as UTF-8 code points, so blank fill stays aligned for
 * non-ASCII flags.
 */
#include "Flagwork/CommandLine.hpp"

#include <errno.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "Platform/NumberText.hpp"
#include "Platform/Precondition.hpp"

namespace flagwork {
namespace {

constexpr std::string_view kShortPrefix = "-";
constexpr std::string_view kLongPrefix = "--";
constexpr std::string_view kStopper = "--";
constexpr char kArgumentAttacher = '=';

// substr clamps to the text's size, so a prefix longer than the text does not match.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Characters as code points of UTF-8 text; a malformed byte counts as one character.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    // Each byte of the form 10xxxxxx joins the character before it: "é", two bytes, gives one
    // element, and a continuation byte at the very start begins an element of its own.
    size_t j = i + 1;
    while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
    out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

int64_t characterCount(std::string_view text) { return static_cast<int64_t>(characters(text).size()); }

// A text written as a quoted literal, as the list of missing options shows its items.
std::string quotedLiteral(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\0':
        out += "\\0";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\u{";
          if (byte >= 0x10) out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
          out += '}';
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// No separator before the first item; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

}  // namespace

StderrOutputStream StderrOutputStream::stream;

void StderrOutputStream::write(std::string_view text) {
  // Only the text before the first NUL is written.
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    // A short write advances past what was written and loops; EINTR retries, and any other error
    // drops the rest without a report.
    ssize_t written = ::write(STDERR_FILENO, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

CommandLine::ParseError CommandLine::ParseError::invalidArgument(std::string argument) {
  ParseError error(Kind::invalidArgument);
  error.description_ = "Invalid argument: " + argument;
  error.argument_ = std::move(argument);
  return error;
}

CommandLine::ParseError CommandLine::ParseError::invalidValueForOption(std::shared_ptr<Option> option,
                                                                       ValueList values) {
  ParseError error(Kind::invalidValueForOption);
  error.description_ =
      "Invalid value(s) for option " + option->flagDescription() + ": " + joined(values, ", ");
  error.option_ = std::move(option);
  error.values_ = std::move(values);
  return error;
}

CommandLine::ParseError CommandLine::ParseError::missingRequiredOptions(
    std::vector<std::shared_ptr<Option>> options) {
  ParseError error(Kind::missingRequiredOptions);
  std::vector<std::string> items;
  // Two options with descriptions a and b give: Missing required options: ["a", "b"].
  for (const auto& option : options) items.push_back(quotedLiteral(option->flagDescription()));
  error.description_ = "Missing required options: [" + joined(items, ", ") + "]";
  error.options_ = std::move(options);
  return error;
}

CommandLine::CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
  ::setlocale(LC_ALL, "");
}

// A negative argc is read as zero, which gives an empty list that parse() and the standard usage
// forms stop on.
CommandLine::CommandLine(int argc, const char* const* argv)
    : CommandLine(std::vector<std::string>(argv, argv + std::max(argc, 0))) {}

int64_t CommandLine::maxFlagDescriptionWidth() {
  // Zero means not yet computed; widths are never negative, so if every description is empty the
  // width is recomputed on each call.
  if (maxFlagDescriptionWidth_ != 0) return maxFlagDescriptionWidth_;
  int64_t width = 0;
  for (const auto& option : options_) width = std::max(width, characterCount(option->flagDescription()));
  maxFlagDescriptionWidth_ = width;
  return width;
}

void CommandLine::addOption(std::shared_ptr<Option> option) {
  ZV_PRECONDITION(option != nullptr);
  options_.push_back(std::move(option));
  // Any registration can widen the column, so the cached width is dropped.
  maxFlagDescriptionWidth_ = 0;
}

void CommandLine::addOptions(const std::vector<std::shared_ptr<Option>>& options) {
  for (const auto& option : options) addOption(option);
}

void CommandLine::setOptions(const std::vector<std::shared_ptr<Option>>& options) {
  options_.clear();
  maxFlagDescriptionWidth_ = 0;
  addOptions(options);
}

// The scan goes in registration order, so when two options share a flag the first one registered
// is returned.
std::shared_ptr<Option> CommandLine::findOption(std::string_view flag) const {
  // An empty flag (from "-=" and the like) names no option, even one declared with an empty flag.
  if (flag.empty()) return nullptr;
  for (const auto& option : options_) {
    if (option->shortFlag() == flag || option->longFlag() == flag) return option;
  }
  return nullptr;
}

ValueList CommandLine::getFlagValues(size_t flagIndex, const std::optional<std::string>& attached) const {
  ValueList values;
  // An attached value always comes first, before any following argument.
  if (attached) values.push_back(*attached);
  bool stopperSeen = false;
  for (size_t i = flagIndex + 1; i < arguments_.size(); ++i) {
    const std::string& argument = arguments_[i];
    // After a stopper every later argument is a value, also one starting with "-"; the stopper
    // itself is not.
    if (stopperSeen) {
      values.push_back(argument);
      continue;
    }
    if (argument == kStopper) {
      stopperSeen = true;
      continue;
    }
    // A "-" argument stays a value only if it reads as an integer or a number, so "-5" and "-1e3"
    // are values and "-v" ends the list. Every candidate is offered, whatever the option claims;
    // markConsumed uses claimedValues() to decide which positions are taken.
    if (startsWith(argument, kShortPrefix)) {
      int64_t integer = 0;
      double number = 0;
      if (!platform::parseIntegerText(argument, integer) && !platform::parseNumberText(argument, number))
        break;
    }
    values.push_back(argument);
  }
  return values;
}

std::optional<CommandLine::ParseError> CommandLine::parse(bool strict) {
  ZV_PRECONDITION(!arguments_.empty());
  std::vector<std::string> stray = arguments_;
  // The program name is never left over.
  stray[0].clear();
  // Arguments that an option took as its values. They are never read as flags again: a value
  // such as -1e3, -inf or -0x1p-3 holds letters that are flags of the drivers (-e, -i, -x).
  std::vector<bool> isValue(arguments_.size(), false);

  // Empties the stray entries of a flag argument and the values its option consumed. With an
  // attached value one fewer following argument is consumed; the flag argument itself always is,
  // also when an option that claims nothing was given an attached value (--help=yes).
  auto markConsumed = [&](size_t index, const Option& option, bool hasAttached) {
    // For example, a flag at index 3 claiming 2 values clears positions 3 to 5 and marks 4 and 5;
    // with an attached value it clears only 3 and 4.
    int64_t claimed = option.claimedValues() - (hasAttached ? 1 : 0);
    size_t last = index + static_cast<size_t>(std::max<int64_t>(claimed, 0));
    // The clamp keeps last inside the list when the option claims more than remain.
    last = std::min(last, stray.size() - 1);
    for (size_t i = index; i <= last; ++i) stray[i].clear();
    for (size_t i = index + 1; i <= last; ++i) isValue[i] = true;
  };

  for (size_t index = 0; index < arguments_.size(); ++index) {
    const std::string& argument = arguments_[index];
    // A stopper ends the scan even where an option counted it among its consumed positions
    // (-s -- x): everything after it stays as given.
    if (argument == kStopper) break;
    if (isValue[index]) continue;
    if (!startsWith(argument, kShortPrefix)) continue;

    const bool isLong = startsWith(argument, kLongPrefix);
    std::string_view rest =
        std::string_view(argument).substr(isLong ? kLongPrefix.size() : kShortPrefix.size());
    // "-" alone leaves an empty rest and stays an ordinary argument.
    if (rest.empty()) continue;

    // Leading '=' are skipped: "-=v" reads as flag v, "-=" as an empty flag.
    const size_t flagStart = rest.find_first_not_of(kArgumentAttacher);
    if (flagStart == std::string_view::npos) {
      rest = std::string_view();
    } else {
      rest = rest.substr(flagStart);
    }
    std::string_view flag = rest;
    std::optional<std::string> attached;
    // The first '=' splits: "-a=3" gives flag a with "3", "-a=b=c" gives "b=c", and "-a=" gives no
    // attached value.
    const size_t attacher = rest.find(kArgumentAttacher);
    if (attacher != std::string_view::npos) {
      flag = rest.substr(0, attacher);
      std::string_view value = rest.substr(attacher + 1);
      if (!value.empty()) attached = std::string(value);
    }

    // The whole name is tried first, so -complex finds the long flag complex before any group
    // reading.
    if (std::shared_ptr<Option> option = findOption(flag)) {
      ValueList values = getFlagValues(index, attached);
      // The first failure returns at once; options set earlier keep their values.
      if (!option->setValue(values)) return ParseError::invalidValueForOption(option, std::move(values));
      markConsumed(index, *option, attached.has_value());
      continue;
    }

    if (isLong) {
      if (strict) return ParseError::invalidArgument(argument);
      continue;
    }

    // Only short-prefixed arguments are read as groups: "-Cv" tries C, then v.
    const std::vector<std::string_view> group = characters(flag);
    bool matched = false;
    for (size_t c = 0; c < group.size(); ++c) {
      std::shared_ptr<Option> member = findOption(group[c]);
      if (!member) continue;
      // Earlier members receive an empty list; only the last character is given the following
      // arguments and the attached value.
      ValueList values = c + 1 == group.size() ? getFlagValues(index, attached) : ValueList();
      if (!member->setValue(values)) return ParseError::invalidValueForOption(member, std::move(values));
      markConsumed(index, *member, attached.has_value());
      matched = true;
    }
    // Strict mode fails only when no character matched; unknown characters in a partly matched
    // group are ignored.
    if (strict && !matched) return ParseError::invalidArgument(argument);
  }

  // Checked after the whole scan, in registration order.
  std::vector<std::shared_ptr<Option>> missing;
  for (const auto& option : options_) {
    if (option->required() && !option->wasSet()) missing.push_back(option);
  }
  // On this failure unparsedArguments_ keeps what the last successful parse left.
  if (!missing.empty()) return ParseError::missingRequiredOptions(std::move(missing));

  std::vector<std::string> unparsed;
  // Empty entries are either consumed positions or arguments given empty, and neither is kept.
  for (auto& entry : stray) {
    if (!entry.empty()) unparsed.push_back(std::move(entry));
  }
  unparsedArguments_ = std::move(unparsed);
  return std::nullopt;
}

std::string CommandLine::defaultFormat(const std::string& s, OutputType type) {
  switch (type) {
    case OutputType::about:
      return s + "\n";
    case OutputType::error:
      return s + "\n\n";
    case OutputType::optionFlag: {
      std::string out = "  " + s;
      // For example, with a width of 10 and s "-v", the result is "  -v", 8 blanks, then ":\n"; a
      // wider s gets no fill.
      const int64_t fill = maxFlagDescriptionWidth() - characterCount(s);
      if (fill > 0) out.append(static_cast<size_t>(fill), ' ');
      out += ":\n";
      return out;
    }
    case OutputType::optionHelp:
      return "      " + s + "\n";
  }
  return s;
}

std::string CommandLine::programName() const {
  ZV_PRECONDITION(!arguments_.empty());
  // Trailing slashes are dropped before taking the last part: "/usr/bin/prog/" gives "prog", while
  // "/" and "///" give "/".
  std::string_view path = arguments_[0];
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  if (slash != std::string_view::npos && path.size() > 1) path = path.substr(slash + 1);
  return std::string(path);
}

void CommandLine::printListing(TextOutputStream& to, const std::optional<std::string>& errorText,
                               const std::string& about) {
  // The formatter is chosen once per listing; an empty formatOutput falls back to defaultFormat().
  const Formatter format = formatOutput ? formatOutput : [this](const std::string& s, OutputType type) {
    return defaultFormat(s, type);
  };
  // The error piece, when given, comes before the about line.
  if (errorText) to.write(format(*errorText, OutputType::error));
  to.write(format(about, OutputType::about));
  for (const auto& option : options_) {
    to.write(format(option->flagDescription(), OutputType::optionFlag));
    to.write(format(option->helpMessage(), OutputType::optionHelp));
  }
}

void CommandLine::printUsage(TextOutputStream& to) {
  printListing(to, std::nullopt, "Usage: " + programName() + " [options]");
}

void CommandLine::printCustomUsage(std::string_view text, TextOutputStream& to) {
  printListing(to, std::nullopt, std::string(text));
}

void CommandLine::printUsage(const std::exception& error, TextOutputStream& to) {
  ZV_PRECONDITION(!arguments_.empty());
  printListing(to, std::string(error.what()), "Usage: " + programName() + " [options]");
}

// These forms write to the shared standard-error instance.
void CommandLine::printUsage(const std::exception& error) { printUsage(error, StderrOutputStream::stream); }

void CommandLine::printUsage() { printUsage(StderrOutputStream::stream); }

void CommandLine::printCustomUsage(std::string_view text) {
  printCustomUsage(text, StderrOutputStream::stream);
}

}  // namespace flagwork
