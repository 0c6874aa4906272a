#pragma once
// The orvane program: NAFF frequency analysis of an equidistantly sampled series, chunk by chunk.
//
// run() answers the exit status: 0 for a complete run and for the early exits (help, version,
// licences, references), 64 when the command line cannot be parsed, 255 for every column,
// file-argument and input error.

#include <string>
#include <vector>

#include "Startup/Startup.hpp"

namespace orvane {

// Runs orvane on the arguments (program name first) with the given streams.
int run(const std::vector<std::string>& arguments, const startup::Streams& streams);

// As above, on the process's arguments and standard streams; throws startup::OutputWriteError as
// soon as the results cannot be written.
int run(int argc, const char* const* argv);

}  // namespace orvane
