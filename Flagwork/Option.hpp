#pragma once
// Command-line option objects.
//
// An option has a short flag (written after "-"), a long flag (written after "--"), a required
// mark and a help text, all fixed at construction. The parser (CommandLine) offers it the value
// texts that follow its flag through setValue(); the option answers whether it could use them and
// tells through claimedValues() how many argument positions after the flag it consumed.
//
// Options are shared between their creator, which keeps them to read value() and wasSet() after
// parsing, and the parser: create them with std::make_shared.
//
//   auto column = std::make_shared<flagwork::IntOption>(flagwork::ShortFlag{"a"},
//                     flagwork::LongFlag{"abscissaColumn"}, "Column of the abscissa");
//   auto licenses = std::make_shared<flagwork::BoolOption>(flagwork::LongFlag{"licenses"}, "Show licences");
//   auto verbose = std::make_shared<flagwork::CounterOption>(flagwork::ShortFlag{"v"}, true, "...");
//
// Every kind has the same constructor forms: (ShortFlag, LongFlag, [required,] helpMessage),
// (ShortFlag, [required,] helpMessage) and (LongFlag, [required,] helpMessage); required defaults
// to false. The general form (optional short, optional long, required, helpMessage) exists for the
// frame's own use and its tests. No constructor checks the flags: several characters, empty flags
// and flags used by other options are all accepted.
//
// Values: the last successful setValue() wins (CounterOption counts instead, BoolOption stays
// true); a refused offer leaves the value as it was. Integer and number texts are those of
// Platform/NumberText.hpp.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flagwork {

// Flag texts without their prefixes; distinct types so that a short-only and a long-only option
// cannot be confused.
struct ShortFlag {
  std::string text;
};
struct LongFlag {
  std::string text;
};

using ValueList = std::vector<std::string>;

class Option {
 public:
  // The general form.
  Option(std::optional<std::string> shortFlag, std::optional<std::string> longFlag, bool required,
         std::string helpMessage);
  Option(ShortFlag shortFlag, LongFlag longFlag, bool required, std::string helpMessage);
  Option(ShortFlag shortFlag, LongFlag longFlag, std::string helpMessage);
  Option(ShortFlag shortFlag, bool required, std::string helpMessage);
  Option(ShortFlag shortFlag, std::string helpMessage);
  Option(LongFlag longFlag, bool required, std::string helpMessage);
  Option(LongFlag longFlag, std::string helpMessage);
  virtual ~Option() = default;

  const std::optional<std::string>& shortFlag() const { return shortFlag_; }
  const std::optional<std::string>& longFlag() const { return longFlag_; }
  bool required() const { return required_; }
  const std::string& helpMessage() const { return helpMessage_; }

  // Whether the option received a value while parsing.
  virtual bool wasSet() const { return false; }
  // How many argument texts after the flag the option consumed.
  virtual int64_t claimedValues() const { return 0; }
  // "-s, --long", "-s", "--long" or "" depending on which flags are present.
  std::string flagDescription() const;
  // Offers the texts collected for one occurrence of the flag; false when they are unusable.
  virtual bool setValue(const ValueList& values);

 private:
  std::optional<std::string> shortFlag_;
  std::optional<std::string> longFlag_;
  bool required_;
  std::string helpMessage_;
};

// A switch: set by any occurrence, whatever follows.
class BoolOption : public Option {
 public:
  using Option::Option;
  bool value() const { return value_; }
  bool wasSet() const override { return value_; }
  bool setValue(const ValueList& values) override;

 private:
  bool value_ = false;
};

// The first offered text as an integer text.
class IntOption : public Option {
 public:
  using Option::Option;
  std::optional<int64_t> value() const { return value_; }
  bool wasSet() const override { return value_.has_value(); }
  int64_t claimedValues() const override { return value_ ? 1 : 0; }
  bool setValue(const ValueList& values) override;

 private:
  std::optional<int64_t> value_;
};

// Counts the occurrences of its flag (-v -vv counts 3); the count stops at the largest
// 64-bit value rather than wrap.
class CounterOption : public Option {
 public:
  using Option::Option;
  int64_t value() const { return value_; }
  bool wasSet() const override { return value_ > 0; }
  bool setValue(const ValueList& values) override;
  void reset() { value_ = 0; }

 private:
  int64_t value_ = 0;
};

// The first offered text as a number text.
class DoubleOption : public Option {
 public:
  using Option::Option;
  std::optional<double> value() const { return value_; }
  bool wasSet() const override { return value_.has_value(); }
  int64_t claimedValues() const override { return value_ ? 1 : 0; }
  bool setValue(const ValueList& values) override;

 private:
  std::optional<double> value_;
};

// The first offered text, whatever it is (the empty text included).
class StringOption : public Option {
 public:
  using Option::Option;
  const std::optional<std::string>& value() const { return value_; }
  bool wasSet() const override { return value_.has_value(); }
  int64_t claimedValues() const override { return value_ ? 1 : 0; }
  bool setValue(const ValueList& values) override;

 private:
  std::optional<std::string> value_;
};

// Every offered text.
class MultiStringOption : public Option {
 public:
  using Option::Option;
  const std::optional<ValueList>& value() const { return value_; }
  bool wasSet() const override { return value_.has_value(); }
  int64_t claimedValues() const override { return value_ ? static_cast<int64_t>(value_->size()) : 0; }
  bool setValue(const ValueList& values) override;

 private:
  std::optional<ValueList> value_;
};

// Raw text values of an enumeration used with EnumOption. Specialise it for T with
//   static std::optional<T> fromRawValue(std::string_view text);
// answering the case whose raw value equals the text, or nullopt.
template <class T>
struct RawValueEnum;

// The case of T whose raw value is the first offered text.
template <class T>
class EnumOption : public Option {
 public:
  using Option::Option;
  std::optional<T> value() const { return value_; }
  bool wasSet() const override { return value_.has_value(); }
  int64_t claimedValues() const override { return value_ ? 1 : 0; }
  bool setValue(const ValueList& values) override {
    if (values.empty()) return false;
    std::optional<T> found = RawValueEnum<T>::fromRawValue(values.front());
    if (!found) return false;
    value_ = found;
    return true;
  }

 private:
  std::optional<T> value_;
};

}  // namespace flagwork
