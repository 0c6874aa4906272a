#include "Platform/TerminalStyle.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using platform::StyledText;
using platform::TextColor;
using platform::TextStyle;

TEST(StyledText, EscapeFormAndMerging) {
  struct Case {
    StyledText styled;
    const char* expected;
  };
  const StyledText text("ab");
  const Case kCases[] = {
      {text, "ab"},  // nothing applied: plain
      {text.with(TextColor::red), "\x1b[31mab\x1b[0m"},
      {text.with(TextColor::green), "\x1b[32mab\x1b[0m"},
      {text.with(TextColor::blue), "\x1b[34mab\x1b[0m"},
      {text.with(TextColor::magenta), "\x1b[35mab\x1b[0m"},
      {text.with(TextColor::lightBlack), "\x1b[90mab\x1b[0m"},
      {text.with(TextColor::lightRed), "\x1b[91mab\x1b[0m"},
      {text.with(TextColor::lightBlue), "\x1b[94mab\x1b[0m"},
      {text.with(TextStyle::bold), "\x1b[1mab\x1b[0m"},
      {text.with(TextColor::red).with(TextStyle::bold), "\x1b[31;1mab\x1b[0m"},
      {text.with(TextColor::magenta).with(TextStyle::underline), "\x1b[35;4mab\x1b[0m"},
      // The colour comes first whatever the order applied; styles keep their order.
      {text.with(TextStyle::underline).with(TextStyle::bold).with(TextColor::blue), "\x1b[34;4;1mab\x1b[0m"},
      // A new colour replaces the old one.
      {text.with(TextColor::red).with(TextStyle::bold).with(TextColor::blue), "\x1b[34;1mab\x1b[0m"},
      // A style applied twice is one code.
      {text.with(TextStyle::bold).with(TextStyle::bold), "\x1b[1mab\x1b[0m"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.expected)));
    EXPECT_EQ(c.styled.escaped(), c.expected);
    EXPECT_EQ(c.styled.rendered(true), c.expected);
    EXPECT_EQ(c.styled.rendered(false), "ab");
  }
  // Styling leaves the original alone.
  EXPECT_EQ(text.escaped(), "ab");
}

// A text rendered before carries its own sequences; styling it again merges into each of them.
TEST(StyledText, StylingARenderedTextMergesIntoItsSequences) {
  struct Case {
    std::string given;
    StyledText (*apply)(const StyledText&);
    const char* expected;
  };
  const auto lightBlack = [](const StyledText& t) { return t.with(TextColor::lightBlack); };
  const auto underline = [](const StyledText& t) { return t.with(TextStyle::underline); };
  const auto boldBlue = [](const StyledText& t) { return t.with(TextColor::blue).with(TextStyle::bold); };
  const Case kCases[] = {
      // The new colour replaces the old one inside the one sequence.
      {"\x1b[31;1mab\x1b[0m", lightBlack, "\x1b[90;1mab\x1b[0m"},
      // Styles accumulate after those already there; a repeated one is kept once.
      {"\x1b[35mab\x1b[0m", underline, "\x1b[35;4mab\x1b[0m"},
      {"\x1b[34;1mab\x1b[0m", boldBlue, "\x1b[34;1mab\x1b[0m"},
      // Several runs, styled and plain: every one gets the new styling (a composed banner).
      {"\x1b[32;1mWelcome\x1b[0m(version \x1b[31m1\x1b[0m) notice", lightBlack,
       "\x1b[90;1mWelcome\x1b[0m\x1b[90m(version \x1b[0m\x1b[90m1\x1b[0m\x1b[90m) notice\x1b[0m"},
      // Nothing applied: the text stays exactly as given.
      {"\x1b[31mab\x1b[0m", [](const StyledText& t) { return t; }, "\x1b[31mab\x1b[0m"},
      // Escapes that are not styling of this facility stay literal text in one run.
      {"a\x1b[2Jb", lightBlack, "\x1b[90ma\x1b[2Jb\x1b[0m"},
      {"a\x1b[33mb", lightBlack, "\x1b[90ma\x1b[33mb\x1b[0m"},
      {"a\x1b]0;t\x07b", lightBlack, "\x1b[90ma\x1b]0;t\x07b\x1b[0m"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.given));
    const StyledText styled = c.apply(StyledText(c.given));
    EXPECT_EQ(styled.escaped(), c.expected);
    EXPECT_EQ(styled.rendered(false), c.given);
  }
}

TEST(ColorDecision, Rule) {
  struct Case {
    std::optional<std::string_view> term;
    bool stdoutIsTerminal;
    bool expected;
  };
  const Case kCases[] = {
      {"xterm-256color", true, true},
      {"xterm", false, false},      // standard output redirected
      {std::nullopt, true, false},  // TERM unset
      {"dumb", true, false},
      {"DUMB", true, false},  // any letter case
      {"Dumb", true, false},
      {"dumber", true, true},  // only the exact word counts
      {"", true, true},        // set, though empty
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.term ? std::string(*c.term) : "(unset)");
    EXPECT_EQ(platform::decideColorOutput(c.term, c.stdoutIsTerminal), c.expected);
  }
}

TEST(ColorDecision, ScopedOverrideNestsAndRestores) {
  const bool process = platform::colorOutputEnabled();
  {
    platform::ScopedColorOutput on(true);
    EXPECT_TRUE(platform::colorOutputEnabled());
    EXPECT_EQ(StyledText("x").with(TextColor::red).rendered(), "\x1b[31mx\x1b[0m");
    {
      platform::ScopedColorOutput off(false);
      EXPECT_FALSE(platform::colorOutputEnabled());
      EXPECT_EQ(StyledText("x").with(TextColor::red).rendered(), "x");
    }
    EXPECT_TRUE(platform::colorOutputEnabled());
  }
  EXPECT_EQ(platform::colorOutputEnabled(), process);
}

}  // namespace
