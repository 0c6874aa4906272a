#pragma once
// Reading a series from a text of separated columns, shared by orvane and kestrin.
//
// The input (a file, or standard input for the argument "-") is read whole, to its end (standard
// input that cannot be read is an error like a file that cannot be read), decoded as UTF-8 (one
// byte-order mark at the very start is dropped) and cut into pieces at every line-end character
// (U+000A..U+000D, U+0085, U+2028, U+2029; each one separates on its own, so CR LF leaves an empty piece).
// Then: the first skipHeaderLines pieces are dropped, empty pieces are dropped, every decimate-th remaining
// piece is kept (and deltaT is multiplied by decimate), and each kept line is trimmed, split at the separator
// (runs count as one), its fields trimmed, checked and converted. White space is the tab and the Unicode
// space separators; line ends are not white space.
//
// Nothing here logs or exits: the result lists the messages to log, in order, and the one error
// that ends the run (status 255), so that a test can read a text without running a process.
// Every piece of input text or file name that reaches a message has its control and format
// characters written out (see MessageText.hpp), so that input can neither drive the terminal nor
// hide in a message; a line or field from the input shows at most its first 200 characters there.
// A line is split only as far as the run needs its fields.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace seriesinput {

// How messages A and B show the offending line after " Original line = '".
enum class OriginalLineForm {
  rawLine,       // the kept line as in the input, before trimming (orvane)
  quotedFields,  // the line's fields as a list of quoted texts: ["1.5", "x"] (kestrin)
};

struct InputSettings {
  std::int64_t skipHeaderLines = 0;
  std::int64_t decimate = 1;
  double deltaT = 1.0;
  std::string columnSeparator = "\t";  // must be exactly one character
  std::int64_t abscissaColumn = 0;     // 0-based
  std::int64_t ordinateColumn = 1;
  std::int64_t ordinateComplexColumn = 2;
  bool complex = false;  // read the imaginary ordinate too
  OriginalLineForm originalLine = OriginalLineForm::rawLine;
  // kestrin's time scaling: an abscissa t becomes (t / 365.25) / -1000.0 (negative days to
  // positive thousands of years).
  bool negativeDaysToKiloyears = false;
  // Store an abscissa of -0.0 as +0.0 (kestrin does, after the time scaling).
  bool zeroAbscissaAsPositive = false;
};

struct SeriesReadResult {
  std::string url;  // the text that names the input in messages: its file URL
  std::vector<double> time;
  std::vector<double> data;
  std::vector<double> cplxdata;           // empty unless settings.complex
  double deltaT = 1.0;                    // settings.deltaT times the decimation
  std::vector<std::string> infoMessages;  // to log with kind info, in order, before `error`
  std::optional<std::string> error;       // when set: log it with kind error, exit status 255
};

// The settings that cannot be used to read anything: a negative header count, a decimation
// below 1, a separator that is not exactly one character. Answers the error message, or nothing.
std::optional<std::string> checkInputSettings(const InputSettings& settings);

// The whole run of the reading steps for the file argument (a path, or "-" for standard input),
// which the result names by its file URL (fileURLText).
SeriesReadResult readSeries(const std::string& fileArgument, const InputSettings& settings);

// The reading steps on a text already in memory. `urlText` names the input in messages and in the
// result.
SeriesReadResult parseSeriesText(std::string_view text, const std::string& urlText,
                                 const InputSettings& settings);

namespace detail {
// parseSeriesText with the lines after the header cut into blocks of about `blockBytes` (0: one
// block), whatever the number of threads; the blocks are read in parallel where threads are at
// hand. The result is the same for every block size: tests compare them.
SeriesReadResult parseSeriesTextInBlocks(std::string_view text, const std::string& urlText,
                                         const InputSettings& settings, std::size_t blockBytes);
}  // namespace detail

}  // namespace seriesinput
