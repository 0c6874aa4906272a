#pragma once
// The texts that messages about an input show: its control and format characters written out,
// long lines and fields cut, a line's fields as a quoted list, file names as file URLs, and the
// UTF-8 checks behind them. The series reader builds its messages with these, and names its input
// with fileURLText once for the whole run (SeriesReadResult::url).

#include <string>
#include <string_view>

namespace seriesinput {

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
