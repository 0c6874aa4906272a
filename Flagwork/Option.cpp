/*
 * Delegates every flag-form constructor to the general one, and implements how each option kind
 * takes the texts offered for one occurrence of its flag. A true answer from setValue records a
 * value. A false one leaves any earlier value in place, so wasSet() and claimedValues() keep
 * reporting that earlier value.
 */
#include "Flagwork/Option.hpp"

#include <limits>
#include <utility>

#include "Platform/NumberText.hpp"

namespace flagwork {

Option::Option(std::optional<std::string> shortFlag, std::optional<std::string> longFlag, bool required,
               std::string helpMessage)
    : shortFlag_(std::move(shortFlag)),
      longFlag_(std::move(longFlag)),
      required_(required),
      helpMessage_(std::move(helpMessage)) {}

// Moves the texts out of the tagged structs, so the general form receives both as engaged
// optionals.
Option::Option(ShortFlag shortFlag, LongFlag longFlag, bool required, std::string helpMessage)
    : Option(std::move(shortFlag.text), std::move(longFlag.text), required, std::move(helpMessage)) {}

Option::Option(ShortFlag shortFlag, LongFlag longFlag, std::string helpMessage)
    : Option(std::move(shortFlag), std::move(longFlag), false, std::move(helpMessage)) {}

// A short-only option gets no long flag, so flagDescription() gives just "-" and the short text.
Option::Option(ShortFlag shortFlag, bool required, std::string helpMessage)
    : Option(std::move(shortFlag.text), std::nullopt, required, std::move(helpMessage)) {}

Option::Option(ShortFlag shortFlag, std::string helpMessage)
    : Option(std::move(shortFlag), false, std::move(helpMessage)) {}

Option::Option(LongFlag longFlag, bool required, std::string helpMessage)
    : Option(std::nullopt, std::move(longFlag.text), required, std::move(helpMessage)) {}

Option::Option(LongFlag longFlag, std::string helpMessage)
    : Option(std::move(longFlag), false, std::move(helpMessage)) {}

std::string Option::flagDescription() const {
  if (shortFlag_ && longFlag_) return "-" + *shortFlag_ + ", --" + *longFlag_;
  if (shortFlag_) return "-" + *shortFlag_;
  if (longFlag_) return "--" + *longFlag_;
  // Reached only through the general form with both flags nullopt; an engaged but empty flag still
  // yields "-" or "--".
  return std::string();
}

// The base kind refuses every offer, so a plain Option is never set.
bool Option::setValue(const ValueList&) { return false; }

bool BoolOption::setValue(const ValueList&) {
  // The texts are ignored and claimedValues() stays 0, so a text following the switch is not
  // consumed by it.
  value_ = true;
  return true;
}

bool IntOption::setValue(const ValueList& values) {
  int64_t parsed = 0;
  // Only the first text is read, and value_ is assigned only after the parse succeeds, so a
  // refused text keeps the previous value.
  if (values.empty() || !platform::parseIntegerText(values.front(), parsed)) return false;
  value_ = parsed;
  return true;
}

bool CounterOption::setValue(const ValueList&) {
  // No command line is long enough to get here, but a wrapped count would read as "not set".
  if (value_ < std::numeric_limits<int64_t>::max()) ++value_;
  // Accepts even at the cap, so a repeated flag is never reported as unusable.
  return true;
}

bool DoubleOption::setValue(const ValueList& values) {
  double parsed = 0;
  // As for IntOption: first text only, and nothing changes on refusal.
  if (values.empty() || !platform::parseNumberText(values.front(), parsed)) return false;
  value_ = parsed;
  return true;
}

bool StringOption::setValue(const ValueList& values) {
  if (values.empty()) return false;
  // The empty text is accepted; only an empty list is refused, and texts after the first are
  // ignored.
  value_ = values.front();
  return true;
}

bool MultiStringOption::setValue(const ValueList& values) {
  if (values.empty()) return false;
  // Replaces rather than appends: a second occurrence of the flag discards the texts of the first.
  value_ = values;
  return true;
}

}  // namespace flagwork
