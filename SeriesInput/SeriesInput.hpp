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
// characters written out (see escapeControlCharacters), so that input can neither drive the
// terminal nor hide in a message; a line or field from the input shows at most its first 200
// characters there (see messageExcerpt). A line is split only as far as the run needs its fields.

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

// The whole run of the reading steps for the file argument (a path, or "-" for standard input).
SeriesReadResult readSeries(const std::string& fileArgument, const InputSettings& settings);

// The reading steps on a text already in memory. `urlText` names the input in messages.
SeriesReadResult parseSeriesText(std::string_view text, const std::string& urlText,
                                 const InputSettings& settings);

// Appends the parsing steps' messages and series to `result` (used by both functions above).
void parseSeriesTextInto(std::string_view text, const std::string& urlText, const InputSettings& settings,
                         SeriesReadResult& result);

// The absolute file URL of a path: relative paths are taken from the current directory, "." and
// ".." segments are resolved, and every byte outside the URL path characters is percent-encoded
// (so no control character of a file name survives). "-" names a file "-" like any other.
std::string fileURLText(const std::string& path);
std::string fileURLText(const std::string& path, const std::string& currentDirectory);

// Control characters (U+0000..U+001F except tab, U+007F, U+0080..U+009F) written as \u{XX} with
// two upper-case hexadecimal digits, format characters (general category Cf: U+00AD, U+200B..U+200F,
// U+202A..U+202E, U+2060..U+2064, U+2066..U+206F, U+FEFF and the others) as \u{XXXX} with four or
// five; bytes that are not UTF-8 become U+FFFD; all else unchanged.
std::string escapeControlCharacters(std::string_view text);

// A line or field of the input as a message shows it: escaped as above, and when it is longer than
// 200 characters only its first 200, followed by "... (N more bytes)" with the bytes left out.
std::string messageExcerpt(std::string_view text);

// kestrin's list of the fields of a trimmed line: "[" quoted fields joined by ", " "]". In a quoted
// field a backslash and both quotation marks are preceded by a backslash; NUL, tab, LF and CR are
// \0 \t \n \r; the other control and format characters are escaped as above. The list shows at
// most 200 characters of field text: a field that would pass them is cut, and the list then ends
// in "... (N more bytes)" before its "]", N being the bytes of the line after the last one shown.
std::string quotedFieldList(std::string_view trimmedLine, std::string_view separator);

// Decodes UTF-8, writing U+FFFD for every byte sequence that is not UTF-8.
std::string replaceInvalidUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

}  // namespace seriesinput
