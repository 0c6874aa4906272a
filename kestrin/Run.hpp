#pragma once
// The kestrin program: Taner bandpass and Hilbert envelope of an equidistantly sampled series.
//
// run() answers the exit status: 0 for a complete run and for the early exits (help, version,
// licences, references); 64 when the command line cannot be parsed; 255 for every column,
// file-argument, setting and input error, and for the two stops without a table (too few points,
// a failed envelope routine), whose line goes to the output.

#include <string>
#include <vector>

#include "Startup/Startup.hpp"

namespace kestrin {

// Runs kestrin on the arguments (program name first) with the given streams.
int run(const std::vector<std::string>& arguments, const startup::Streams& streams);

// As above, on the process's arguments and standard streams; throws startup::OutputWriteError as
// soon as the results cannot be written.
int run(int argc, const char* const* argv);

}  // namespace kestrin
