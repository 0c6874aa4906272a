#pragma once
// The texts that messages about an input show: its control and invisible characters written out,
// long lines, fields and values cut, a line's fields as a quoted list, file names as file URLs,
// and the UTF-8 checks behind them. The series reader builds its messages with these, and names its
// input with fileURLText once for the whole run (SeriesReadResult::url).

#include <cstdint>
#include <string>
#include <string_view>

namespace seriesinput {

// The absolute file URL of a path: relative paths are taken from the current directory, "." and
// ".." segments are resolved, and every byte outside the URL path characters is percent-encoded
// (so no control character of a file name survives). "-" names a file "-" like any other.
std::string fileURLText(const std::string& path);
std::string fileURLText(const std::string& path, const std::string& currentDirectory);

// Control characters (U+0000..U+001F except tab, U+007F, U+0080..U+009F) written as \u{XX} with
// two upper-case hexadecimal digits; the characters that show as nothing or as a blank although
// they are no white space of the input (format characters, general category Cf: U+00AD,
// U+200B..U+200F, U+202A..U+202E, U+FEFF and the others; the default-ignorable code points:
// U+034F, U+115F, U+1160, U+3164, U+FE00..U+FE0F, U+FFA0 and the others; the Braille blank U+2800)
// as \u{XXXX} with four or five; bytes that are not UTF-8 become U+FFFD; all else unchanged.
std::string escapeControlCharacters(std::string_view text);

// The cut of input text in messages, the same for every message of both programs: a message
// shows at most the first 200 characters of a line, a field or an option value (characters of
// the input before escaping; a byte that is not UTF-8 counts as one), and a text cut there is
// followed, after its closing quotation mark where it is quoted, by "... (N more bytes)" ("1 more
// byte"), N being the bytes of the text after the last one shown.
//
// The text escaped as above, cut as above, between `quote` and `quote` ("": unquoted):
//   messageExcerpt(line, "'") == "'<first 200 characters>'... (12 more bytes)"
std::string messageExcerpt(std::string_view text, std::string_view quote = {});

// kestrin's list of the fields of a trimmed line: "[" quoted fields joined by ", " "]". In a quoted
// field a backslash and both quotation marks are preceded by a backslash; NUL, tab, LF and CR are
// \0 \t \n \r; the other characters are escaped as above. The list shows the fields within the
// first 200 characters of the line, the one that reaches past them cut there; the list is put
// between `quote` and `quote` and followed by the marker as above when the line is cut.
std::string quotedFieldList(std::string_view trimmedLine, std::string_view separator,
                            std::string_view quote = {});

// "1 line", "3 lines": a count with its noun in the singular or the plural.
std::string countText(std::uint64_t count, std::string_view singular, std::string_view plural);

// Decodes UTF-8, writing U+FFFD for every byte sequence that is not UTF-8.
std::string replaceInvalidUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

}  // namespace seriesinput
