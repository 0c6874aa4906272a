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
