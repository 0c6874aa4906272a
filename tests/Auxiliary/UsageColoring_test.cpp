/*
 * Tests installUsageColoring on a flagwork CommandLine. With colour off the listing keeps the
 * default layout; with colour on, flags, descriptions and the error message are wrapped in
 * escapes. CaptureStream appends every written piece, so a whole listing compares as one string.
 * The first two tests set the process colour opposite to the one passed in, showing that the
 * argument decides.
 */
#include "Auxiliary/UsageColoring.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "Platform/TerminalStyle.hpp"

namespace {

using namespace flagwork;

struct CaptureStream : TextOutputStream {
  std::string text;
  void write(std::string_view piece) override { text += piece; }
};

// The two-option listing of a driver's help: -h, --help is ten characters, --version nine.
struct Listing {
  // Only the last path component of the program appears in the "Usage:" line.
  CommandLine cli{{"/bin/orvane"}};
  explicit Listing(bool colorOn) {
    cli.addOptions(std::make_shared<BoolOption>(ShortFlag{"h"}, LongFlag{"help"}, "Show help"),
                   std::make_shared<BoolOption>(LongFlag{"version"}, "Show version"));
    auxiliary::installUsageColoring(cli, colorOn);
  }
  std::string custom(const std::string& first) {
    CaptureStream out;
    // printCustomUsage writes the given first line and then the options. printUsage writes the
    // error, a blank line and a "Usage:" line first.
    cli.printCustomUsage(first, out);
    return out.text;
  }
  std::string withError(const std::exception& error) {
    CaptureStream out;
    cli.printUsage(error, out);
    return out.text;
  }
};

TEST(UsageColoring, ColourOffIsTheDefaultLayout) {
  // The colour handed over decides, not the process's.
  platform::ScopedColorOutput processColour(true);
  Listing listing(false);
  // --version gets one blank of fill to reach the ten characters of the widest flag before the
  // colon.
  EXPECT_EQ(listing.custom("orvane [options] file"),
            "orvane [options] file\n"
            "  -h, --help:\n"
            "      Show help\n"
            "  --version :\n"
            "      Show version\n");
  EXPECT_EQ(listing.withError(std::runtime_error("Invalid argument: -q")),
            "Invalid argument: -q\n\n"
            "Usage: orvane [options]\n"
            "  -h, --help:\n"
            "      Show help\n"
            "  --version :\n"
            "      Show version\n");
}

TEST(UsageColoring, ColourOnStylesEachPieceAndTheEscapesCountTowardsTheFill) {
  platform::ScopedColorOutput processColour(false);
  Listing listing(true);
  // Width 10; a styled flag has eleven characters of escapes, so neither flag gets any fill.
  EXPECT_EQ(listing.custom("orvane [options] file"),
            "orvane [options] file\n"
            "  \x1b[35;4m-h, --help\x1b[0m:\n"
            "      \x1b[34mShow help\x1b[0m\n"
            "  \x1b[35;4m--version\x1b[0m:\n"
            "      \x1b[34mShow version\x1b[0m\n");
  // The error is red and bold; the "Usage:" line is never styled.
  EXPECT_EQ(listing.withError(std::runtime_error("Invalid argument: -q")),
            "\x1b[31;1mInvalid argument: -q\x1b[0m\n\n"
            "Usage: orvane [options]\n"
            "  \x1b[35;4m-h, --help\x1b[0m:\n"
            "      \x1b[34mShow help\x1b[0m\n"
            "  \x1b[35;4m--version\x1b[0m:\n"
            "      \x1b[34mShow version\x1b[0m\n");
}

TEST(UsageColoring, FillLeftAfterTheEscapes) {
  CommandLine cli({"prog"});
  cli.addOptions(std::make_shared<BoolOption>(ShortFlag{"s"}, "S"),
                 std::make_shared<BoolOption>(LongFlag{"a-very-long-flag"}, "L"));  // 18 characters
  auxiliary::installUsageColoring(cli, true);
  // -s is 2 characters: 16 blanks without colour, 16 - 11 = 5 with it.
  EXPECT_EQ(auxiliary::colorUsagePiece(cli, "-s", CommandLine::OutputType::optionFlag, true),
            "  \x1b[35;4m-s\x1b[0m     :\n");
  // Once the colouring is installed, the CommandLine's own formatOutput yields the same text as
  // colorUsagePiece.
  EXPECT_EQ(cli.formatOutput("-s", CommandLine::OutputType::optionFlag), "  \x1b[35;4m-s\x1b[0m     :\n");
  // An about piece gets only a line feed and no escapes, even with colour on.
  EXPECT_EQ(auxiliary::colorUsagePiece(cli, "first", CommandLine::OutputType::about, true), "first\n");
}

}  // namespace
