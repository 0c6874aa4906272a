/*
 * Tests for the option types, each of which receives the texts offered after its flag through
 * setValue and reports whether it accepted them. The tests then read wasSet, value and
 * claimedValues. Integer, number, text and enum options read only the first text and claim one
 * position. Switches and counters claim none, and multi-text options claim every text they take.
 * Several tests check that an offer is refused for empty lists and malformed texts, and that a
 * refused offer leaves the earlier value in place. EnumOption turns a text into a case through the
 * RawValueEnum specialization defined below.
 */
#include "Flagwork/Option.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace flagwork;

// flagDescription writes "-short" and "--long", joined by ", " when both flags exist, and gives an
// empty text when neither does.
TEST(Option, FlagDescriptionAndConstructorForms) {
  struct Case {
    std::shared_ptr<Option> option;
    const char* expected;
    std::optional<std::string> shortFlag;
    std::optional<std::string> longFlag;
  };
  const Case kCases[] = {
      {std::make_shared<BoolOption>(ShortFlag{"dC"}, LongFlag{"detrendChunks"}, "h"), "-dC, --detrendChunks",
       "dC", "detrendChunks"},
      {std::make_shared<IntOption>(ShortFlag{"a"}, "h"), "-a", "a", std::nullopt},
      {std::make_shared<DoubleOption>(LongFlag{"licenses"}, "h"), "--licenses", std::nullopt, "licenses"},
      {std::make_shared<StringOption>(std::nullopt, std::nullopt, false, "h"), "", std::nullopt,
       std::nullopt},
      // Flags are not checked: empty texts are kept as given.
      {std::make_shared<CounterOption>(ShortFlag{""}, LongFlag{""}, "h"), "-, --", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.option->flagDescription(), c.expected);
    EXPECT_EQ(c.option->shortFlag(), c.shortFlag);
    EXPECT_EQ(c.option->longFlag(), c.longFlag);
    EXPECT_FALSE(c.option->required());
    EXPECT_EQ(c.option->helpMessage(), "h");
  }

  // Every constructor form that takes a bool stores it as required.
  EXPECT_TRUE(IntOption(ShortFlag{"a"}, LongFlag{"b"}, true, "h").required());
  EXPECT_TRUE(IntOption(ShortFlag{"a"}, true, "h").required());
  EXPECT_TRUE(IntOption(LongFlag{"b"}, true, "h").required());
}

// A plain Option accepts no offer, so it never becomes set and never claims a position.
TEST(Option, BaseClassRefusesAndClaimsNothing) {
  Option option(ShortFlag{"o"}, "h");
  EXPECT_FALSE(option.setValue({"x"}));
  EXPECT_FALSE(option.wasSet());
  EXPECT_EQ(option.claimedValues(), 0);
}

TEST(IntOption, Values) {
  struct Case {
    ValueList offered;
    bool accepted;
    std::optional<int64_t> holds;  // after the offer, starting from 4
  };
  // Only whole decimal texts that fit in int64 are accepted, with an optional sign:
  // 9223372036854775808 is one past the maximum and is refused, as are fractions, hexadecimal and
  // surrounding blanks.
  const Case kCases[] = {
      {{"+7"}, true, 7},
      {{"-3"}, true, -3},
      {{"9223372036854775807"}, true, std::numeric_limits<int64_t>::max()},
      {{"9223372036854775808"}, false, 4},
      {{"5.0"}, false, 4},
      {{"0x10"}, false, 4},
      {{" 5"}, false, 4},
      {{"5 "}, false, 4},
      {{""}, false, 4},
      {{"x"}, false, 4},
      {{}, false, 4},         // nothing followed the flag
      {{"8", "x"}, true, 8},  // only the first text counts
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.offered));
    IntOption option(ShortFlag{"a"}, "h");
    // Each case starts from an accepted 4, so a refused offer shows up as the value 4 still being
    // held.
    ASSERT_TRUE(option.setValue({"4"}));
    EXPECT_EQ(option.setValue(c.offered), c.accepted);
    EXPECT_EQ(option.value(), c.holds);
    // claimedValues stays 1 even after a refusal because a value is still held; the fresh option
    // below claims 0 since nothing was ever accepted.
    EXPECT_EQ(option.claimedValues(), 1);
  }
  IntOption fresh(ShortFlag{"a"}, "h");
  EXPECT_FALSE(fresh.setValue({"x"}));
  EXPECT_FALSE(fresh.wasSet());
  EXPECT_EQ(fresh.value(), std::nullopt);
  EXPECT_EQ(fresh.claimedValues(), 0);
}

TEST(DoubleOption, Values) {
  struct Case {
    ValueList offered;
    bool accepted;
  };
  // Exponents, inf and nan are accepted, while a leading blank, a decimal comma and empty input
  // are not.
  const Case kCases[] = {
      {{"1e-3"}, true}, {{"inf"}, true},  {{"-inf"}, true}, {{"nan"}, true},
      {{" 1"}, false},  {{"1,5"}, false}, {{""}, false},    {{}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.offered));
    DoubleOption option(ShortFlag{"l"}, "h");
    EXPECT_EQ(option.setValue(c.offered), c.accepted);
    EXPECT_EQ(option.wasSet(), c.accepted);
    // A position is claimed only when the offer was accepted.
    EXPECT_EQ(option.claimedValues(), c.accepted ? 1 : 0);
  }
  DoubleOption option(ShortFlag{"l"}, "h");
  ASSERT_TRUE(option.setValue({"1e-3"}));
  EXPECT_EQ(option.value(), 0.001);
  ASSERT_TRUE(option.setValue({"-inf"}));
  EXPECT_EQ(option.value(), -std::numeric_limits<double>::infinity());
  ASSERT_TRUE(option.setValue({"nan"}));
  EXPECT_TRUE(std::isnan(*option.value()));
}

TEST(StringOption, TakesTheFirstTextEvenWhenEmpty) {
  StringOption option(ShortFlag{"z"}, "h");
  // An empty list is refused, but an empty text counts as a value.
  EXPECT_FALSE(option.setValue({}));
  EXPECT_FALSE(option.wasSet());
  ASSERT_TRUE(option.setValue({""}));
  EXPECT_EQ(option.value(), "");
  EXPECT_TRUE(option.wasSet());
  EXPECT_EQ(option.claimedValues(), 1);
  // Only the first text is stored, so one position is claimed and "ignored" is left over.
  ASSERT_TRUE(option.setValue({",", "ignored"}));
  EXPECT_EQ(option.value(), ",");
  EXPECT_EQ(option.claimedValues(), 1);
}

TEST(BoolOption, SetByAnyOfferAndClaimsNothing) {
  BoolOption option(ShortFlag{"C"}, "h");
  EXPECT_FALSE(option.wasSet());
  // Any offer sets the switch, even an empty one, and texts in it are never claimed.
  EXPECT_TRUE(option.setValue({}));
  EXPECT_TRUE(option.value());
  EXPECT_TRUE(option.wasSet());
  EXPECT_EQ(option.claimedValues(), 0);
  EXPECT_TRUE(option.setValue({"yes", "no"}));
  EXPECT_EQ(option.claimedValues(), 0);
}

TEST(CounterOption, CountsAndResets) {
  CounterOption option(ShortFlag{"v"}, "h");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(option.setValue({}));
  EXPECT_EQ(option.value(), 3);
  EXPECT_TRUE(option.wasSet());
  EXPECT_EQ(option.claimedValues(), 0);
  // reset brings the count back to 0 and clears wasSet.
  option.reset();
  EXPECT_EQ(option.value(), 0);
  EXPECT_FALSE(option.wasSet());
}

TEST(MultiStringOption, TakesEveryTextAndClaimsThem) {
  MultiStringOption option(ShortFlag{"m"}, "h");
  // An empty list is refused, so a multi-text option always holds at least one text once it is
  // set.
  EXPECT_FALSE(option.setValue({}));
  EXPECT_EQ(option.value(), std::nullopt);
  EXPECT_EQ(option.claimedValues(), 0);
  ASSERT_TRUE(option.setValue({"a", "b", "c"}));
  EXPECT_EQ(option.value(), (ValueList{"a", "b", "c"}));
  EXPECT_EQ(option.claimedValues(), 3);
  EXPECT_FALSE(option.setValue({}));
  EXPECT_EQ(option.claimedValues(), 3);  // a refusal keeps the earlier list
}

enum class Shape { sine, square };

}  // namespace

// Maps exact raw texts to Shape cases; any other text gives nullopt, which EnumOption turns into a
// refusal.
template <>
struct flagwork::RawValueEnum<Shape> {
  static std::optional<Shape> fromRawValue(std::string_view text) {
    if (text == "sine") return Shape::sine;
    if (text == "square") return Shape::square;
    return std::nullopt;
  }
};

namespace {

TEST(EnumOption, TakesTheCaseWithTheRawValue) {
  EnumOption<Shape> option(LongFlag{"shape"}, "h");
  EXPECT_FALSE(option.setValue({}));
  EXPECT_FALSE(option.setValue({"triangle"}));
  EXPECT_FALSE(option.wasSet());
  // Only the first text is matched, so "sine" after it is neither read nor claimed.
  ASSERT_TRUE(option.setValue({"square", "sine"}));
  EXPECT_EQ(option.value(), Shape::square);
  EXPECT_EQ(option.claimedValues(), 1);
  EXPECT_FALSE(option.setValue({"Sine"}));  // raw values compare exactly
  EXPECT_EQ(option.value(), Shape::square);
}

}  // namespace
