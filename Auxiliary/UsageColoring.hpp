#pragma once
// The usage colouring both programs install on their CommandLine.
//
// Each piece is styled by its kind and then laid out by the same CommandLine's defaultFormat():
//   about       not styled
//   error       red, then bold        -> one sequence "\x1b[31;1m"
//   optionFlag  magenta, then underline -> "\x1b[35;4m"
//   optionHelp  blue
// The escape characters count towards the flag column's fill, so a styled flag gets eleven
// blanks fewer than a plain one. With colour off the listing is exactly the default layout.
//
//   flagwork::CommandLine cli(argc, argv);
//   auxiliary::installUsageColoring(cli, platform::colorOutputEnabled());

#include <string>

#include "Flagwork/CommandLine.hpp"

namespace auxiliary {

// The styled (when colorOn), laid-out text of one piece, as the installed formatter returns it.
std::string colorUsagePiece(flagwork::CommandLine& commandLine, const std::string& text,
                            flagwork::CommandLine::OutputType type, bool colorOn);

// Sets commandLine.formatOutput to colorUsagePiece over the same object; the formatter keeps a
// reference, so the CommandLine must not move while it is installed.
void installUsageColoring(flagwork::CommandLine& commandLine, bool colorOn);

}  // namespace auxiliary
