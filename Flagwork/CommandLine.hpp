#pragma once
// The argument parser and its usage listing.
//
// Syntax: short prefix "-", long prefix "--"; either prefix may name either kind of flag (--v finds
// the short flag v, -complex the long flag complex). A value follows its flag as the next
// argument(s) or is attached with "=" (--deltaT=0.5, -a=3). A short-prefixed argument that names no
// option as a whole is read as a group of one-character flags (-Cv, -vv); only the group's last
// character receives values. "--" alone ends the scan; "-" alone is an ordinary argument. Values
// are collected up to the next argument that begins with "-" and is neither an integer nor a
// number text, so negative numbers can be values. An argument that an option took as a value is
// never read as a flag afterwards (-l -1e3 does not reach a flag e, nor strict mode's check).
// Arguments no option consumed end up in unparsedArguments(), in order; the program name and
// empty arguments never do.
//
// Typical use (one CommandLine per process; its constructor sets the process locale from the
// environment, so every number conversion elsewhere must be locale-free):
//
//   flagwork::CommandLine cli(argc, argv);
//   cli.addOptions(help, verbose, column);
//   if (auto error = cli.parse()) { cli.printCustomUsage(usageText); return 64; }
//   const auto& files = cli.unparsedArguments();
//
// Usage listing: a first piece (the "Usage:" line, a caller's text, or an error before it), then
// for every option its flag description and help text, each piece passed through formatOutput
// (when set) or defaultFormat(). Pieces are written to a TextOutputStream exactly as formatted.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Flagwork/Option.hpp"

namespace flagwork {

// Where usage listings go. Each write hands over one whole piece.
class TextOutputStream {
 public:
  virtual ~TextOutputStream() = default;
  virtual void write(std::string_view text) = 0;
};

// Standard error, one write call per text, nothing added. A text is written up to an embedded
// NUL character, if it holds one. Failures are not reported.
class StderrOutputStream : public TextOutputStream {
 public:
  void write(std::string_view text) override;
  // The one shared instance that the standard-error print forms use.
  static StderrOutputStream stream;
};

class CommandLine {
 public:
  enum class OutputType { about, error, optionFlag, optionHelp };

  // Why a parse failed; description() (also what()) gives the text shown to the user.
  class ParseError : public std::exception {
   public:
    enum class Kind { invalidArgument, invalidValueForOption, missingRequiredOptions };

    static ParseError invalidArgument(std::string argument);
    static ParseError invalidValueForOption(std::shared_ptr<Option> option, ValueList values);
    static ParseError missingRequiredOptions(std::vector<std::shared_ptr<Option>> options);

    Kind kind() const { return kind_; }
    // invalidArgument: the argument.
    const std::string& argument() const { return argument_; }
    // invalidValueForOption: the option and exactly the texts it was offered.
    const std::shared_ptr<Option>& option() const { return option_; }
    const ValueList& values() const { return values_; }
    // missingRequiredOptions: the options, in registration order.
    const std::vector<std::shared_ptr<Option>>& options() const { return options_; }

    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

   private:
    explicit ParseError(Kind kind) : kind_(kind) {}
    Kind kind_;
    std::string argument_;
    std::shared_ptr<Option> option_;
    ValueList values_;
    std::vector<std::shared_ptr<Option>> options_;
    std::string description_;
  };

  using Formatter = std::function<std::string(const std::string& text, OutputType type)>;

  // The argument list, program name first. It must not be empty: parse() and the standard usage
  // forms stop the process on an empty list. Sets the process locale for all categories from the
  // environment.
  explicit CommandLine(std::vector<std::string> arguments);
  CommandLine(int argc, const char* const* argv);

  const std::vector<std::string>& arguments() const { return arguments_; }

  // The arguments left over by the last successful parse.
  const std::vector<std::string>& unparsedArguments() const { return unparsedArguments_; }

  // The usage formatter; unset (empty) after construction, then defaultFormat() is used.
  Formatter formatOutput;

  // Width of the flag column: the largest flagDescription() length in characters, cached until
  // the next addOption().
  int64_t maxFlagDescriptionWidth();

  // Registration; no check for flags shared by two options (the first registered wins).
  void addOption(std::shared_ptr<Option> option);
  void addOptions(const std::vector<std::shared_ptr<Option>>& options);
  template <class... Options>
  void addOptions(std::shared_ptr<Options>... options) {
    (addOption(std::move(options)), ...);
  }
  void setOptions(const std::vector<std::shared_ptr<Option>>& options);
  template <class... Options>
  void setOptions(std::shared_ptr<Options>... options) {
    options_.clear();
    maxFlagDescriptionWidth_ = 0;
    (addOption(std::move(options)), ...);
  }

  // Scans the arguments; nullopt on success (unparsedArguments() is then replaced), else the first
  // error (options keep what they received before it). In strict mode an argument that names no
  // option is an error instead of being left unparsed. May be called again: options keep their
  // values across parses.
  [[nodiscard]] std::optional<ParseError> parse(bool strict = false);

  // The built-in layout: about "s\n"; error "s\n\n"; optionFlag two blanks, s filled with blanks
  // to maxFlagDescriptionWidth() characters, ":\n" (escape characters in s count as characters);
  // optionHelp six blanks, s, "\n".
  std::string defaultFormat(const std::string& s, OutputType type);

  // "Usage: <program> [options]" and the options.
  void printUsage(TextOutputStream& to);
  // The caller's text in place of the "Usage:" line (the arguments are not read).
  void printCustomUsage(std::string_view text, TextOutputStream& to);
  // The error's text as an error piece, then the standard listing.
  void printUsage(const std::exception& error, TextOutputStream& to);
  // The same three on standard error.
  void printUsage(const std::exception& error);
  void printUsage();
  void printCustomUsage(std::string_view text);

 private:
  ValueList getFlagValues(size_t flagIndex, const std::optional<std::string>& attached) const;
  std::shared_ptr<Option> findOption(std::string_view flag) const;
  void printListing(TextOutputStream& to, const std::optional<std::string>& errorText,
                    const std::string& about);
  std::string programName() const;

  std::vector<std::string> arguments_;
  std::vector<std::shared_ptr<Option>> options_;
  int64_t maxFlagDescriptionWidth_ = 0;
  std::vector<std::string> unparsedArguments_;
};

}  // namespace flagwork
