#include "orvane/SeriesInput.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Flagwork/NumberField.hpp"
#include "Flagwork/NumberText.hpp"
#include "Platform/MemoryPolicy.hpp"

namespace orvane {
namespace {

// ---- UTF-8 -------------------------------------------------------------------------------------

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the bytes there are not UTF-8.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i, char32_t* codePoint = nullptr) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    if (codePoint) *codePoint = b0;
    return 1;
  }
  std::size_t len;
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  if (codePoint) *codePoint = cp;
  return len;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isWhiteSpace(char32_t c) {
  // The tab and the Unicode space separators (general category Zs).
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool isControl(char32_t c) { return (c < 0x20 && c != 0x09) || (c >= 0x7F && c <= 0x9F); }

// Unicode general category Cf (format characters, Unicode 15): invisible, yet they change what a
// terminal shows: a zero-width space hides inside a number, U+202E turns the rest of the line
// around, a byte-order mark looks like nothing at all.
bool isFormat(char32_t c) {
  if (c < 0xAD) return false;
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kFormat[] = {
      {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},     {0x70F, 0x70F},
      {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  for (const Range& r : kFormat) {
    if (c < r.first) return false;
    if (c <= r.last) return true;
  }
  return false;
}

// Control characters as \u{XX}, format characters as \u{XXXX} (five digits beyond U+FFFF).
void appendHexEscape(std::string& out, char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%0*X}", isControl(c) ? 2 : 4, static_cast<unsigned>(c));
  out += buf;
}

bool needsEscape(char32_t c) { return isControl(c) || isFormat(c); }

// Lines and fields longer than this many characters are cut in messages: a message is read by a
// person, and a whole line of a hundred megabytes would cost gigabytes on the way to the log.
constexpr std::size_t kShownCharacters = 200;

std::string moreBytesMarker(std::size_t bytes) { return "... (" + std::to_string(bytes) + " more bytes)"; }

// The byte length of the first `characters` characters of s (a byte that is not UTF-8 counts as
// one character), or s.size() when s is not longer.
std::size_t prefixBytes(std::string_view s, std::size_t characters) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < characters && i < s.size(); ++n) {
    const std::size_t len = utf8SequenceLength(s, i);
    i += len == 0 ? 1 : len;
  }
  return i;
}

// Trimmed of white space at both ends (the text is valid UTF-8).
std::string_view trim(std::string_view s) {
  // Almost every line and field starts and ends in a plain ASCII character that is not white
  // space: nothing to take off, and no need to decode either end.
  if (!s.empty()) {
    const auto first = static_cast<unsigned char>(s.front());
    const auto last = static_cast<unsigned char>(s.back());
    if (first < 0x80 && last < 0x80 && !isWhiteSpace(first) && !isWhiteSpace(last)) return s;
  }
  std::size_t begin = 0;
  while (begin < s.size()) {
    char32_t c;
    const std::size_t len = utf8SequenceLength(s, begin, &c);
    if (len == 0 || !isWhiteSpace(c)) break;
    begin += len;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    char32_t c;
    const std::size_t len = utf8SequenceLength(s, start, &c);
    if (len == 0 || start + len != end || !isWhiteSpace(c)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

// The length of the line-end character at s[i] (U+000A..U+000D, U+0085, U+2028, U+2029 in UTF-8),
// or 0 when none starts there.
std::size_t lineEndLength(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b >= 0x0A && b <= 0x0D) return 1;
  if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) return 2;
  if (b == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
      (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
    return 3;
  return 0;
}

// The pieces between line-end characters, one after the other (the text is valid UTF-8). A
// text of k line ends has k + 1 pieces; the last one may be empty. Walking the text instead of
// listing its pieces keeps a long input from costing two more arrays the size of its lines.
class PieceCursor {
 public:
  explicit PieceCursor(std::string_view text) : text_(text) {}

  // The next piece, or false when every piece has been handed out.
  bool next(std::string_view& piece) {
    if (done_) return false;
    const std::size_t size = text_.size();
    for (std::size_t i = pos_; i < size; ++i) {
      const auto b = static_cast<unsigned char>(text_[i]);
      // Only these bytes can begin a line end; everything else is skipped with one test.
      if (static_cast<unsigned char>(b - 0x0A) > 3 && b != 0xC2 && b != 0xE2) continue;
      const std::size_t endLen = lineEndLength(text_, i);
      if (endLen == 0) continue;
      piece = text_.substr(pos_, i - pos_);
      pos_ = i + endLen;
      return true;
    }
    piece = text_.substr(pos_);
    done_ = true;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool done_ = false;
};

// The lines of a text as a user counts them: every line end ends a line (a carriage return with
// its line feed together end one), and text after the last line end is one more line. A final
// line end therefore does not start a line of its own.
std::int64_t userLineCount(std::string_view text) {
  std::int64_t lines = 0;
  bool open = false;  // characters since the last line end
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = lineEndLength(text, i);
    if (len == 0) {
      open = true;
      ++i;
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') len = 2;
    ++lines;
    open = false;
    i += len;
  }
  return lines + (open ? 1 : 0);
}

// An upper bound of the samples a text can hold: a line with a sample has at least three bytes (two
// numbers and a separator). Pieces are taken between line feeds only, which keeps the count one
// quick pass; other line ends merely make the bound larger.
std::size_t sampleLineBound(std::string_view text) {
  std::size_t lines = 0;
  std::size_t start = 0;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] != '\n') continue;
    lines += i - start >= 3 ? 1 : 0;
    start = i + 1;
  }
  return lines + (size - start >= 3 ? 1 : 0);
}

// The fields of a trimmed line, one after the other: the line split at every separator, empty
// fields dropped (runs of separators count as one), each field trimmed. Fields are views into the
// line; nothing is stored, so a line of millions of fields costs no more memory than its text.
class FieldCursor {
 public:
  FieldCursor(std::string_view line, std::string_view sep) : line_(line), sep_(sep) {}

  bool next(std::string_view& field) {
    while (pos_ <= line_.size()) {
      const std::size_t at = line_.find(sep_, pos_);
      const std::size_t end = at == std::string_view::npos ? line_.size() : at;
      const std::size_t start = pos_;
      pos_ = at == std::string_view::npos ? line_.size() + 1 : at + sep_.size();
      if (end > start) {
        field = trim(line_.substr(start, end - start));
        return true;
      }
    }
    return false;
  }

 private:
  std::string_view line_;
  std::string_view sep_;
  std::size_t pos_ = 0;
};

// The fields of a line that a run reads: the requested columns and the number of fields. The line
// is split only as far as the checks and the last requested column need, so `count` is exact only
// when it is at most that last column; a larger count merely passes every check.
struct LineFields {
  std::string_view abscissa, ordinate, imaginary;
  std::int64_t count = 0;
};

LineFields readLineFields(std::string_view trimmedLine, std::string_view sep, std::int64_t a, std::int64_t o,
                          std::int64_t c, bool complex) {
  // The checks need to know whether there are 2 fields (3 for complex input); a negative index
  // fails whatever the line holds, and its message tells the number of fields.
  const bool anyNegative = a < 0 || o < 0 || (complex && c < 0);
  const std::int64_t last =
      anyNegative ? INT64_MAX : std::max({std::int64_t{complex ? 2 : 1}, a, o, complex ? c : 0});
  LineFields out;
  FieldCursor cursor(trimmedLine, sep);
  std::string_view field;
  while (cursor.next(field)) {
    const std::int64_t index = out.count++;
    if (index == a) out.abscissa = field;
    if (index == o) out.ordinate = field;
    if (complex && index == c) out.imaginary = field;
    if (index == last) break;
  }
  return out;
}

std::size_t codePointCount(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = utf8SequenceLength(s, i);
    i += len == 0 ? 1 : len;
    ++count;
  }
  return count;
}

std::string decimal(std::int64_t v) { return std::to_string(v); }

// Reads a descriptor to its end; answers 0, or the errno of the read that failed (a directory,
// a closed standard input). A descriptor in non-blocking mode answers EAGAIN while its writer has
// not yet sent more: then the reading waits for data instead of taking what has come so far for
// the whole input. The text is read straight into its string; a regular file's size sets the
// capacity once, so a long file is neither copied through a buffer nor moved while it grows.
int readAll(int fd, std::string& out) {
  out.clear();
  std::size_t capacity = std::size_t{1} << 16;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // One byte more than the size, so that reaching the end needs no second allocation.
    capacity = static_cast<std::size_t>(info.st_size) + 1;
  }
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) {
      const std::size_t grown = std::max(capacity, out.size() * 2);
      // A long text's fresh memory costs more in page faults than the reading itself.
      out.reserve(grown);
      platform::adviseLargeArray(out.data() + out.size(), grown - out.size());
      out.resize(grown);
    }
    const ssize_t got = ::read(fd, out.data() + used, out.size() - used);
    if (got > 0) {
      used += static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) {
      out.resize(used);
      return 0;
    }
    const int err = errno;
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) {
      pollfd wait{fd, POLLIN, 0};
      if (poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
      const int pollErr = errno;
      out.resize(used);
      return pollErr;
    }
    out.resize(used);
    return err;
  }
}

std::string cannotBeRead(const std::string& url, int err) {
  return "ERROR: file " + url + " cannot be read (" + std::strerror(err) + "). Aborting";
}

}  // namespace

// ---- public helpers ----------------------------------------------------------------------------

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // Runs of ASCII, the bulk of any table, eight bytes at a time.
    if (i + 8 <= bytes.size()) {
      std::uint64_t eight;
      std::memcpy(&eight, bytes.data() + i, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    const std::size_t len = utf8SequenceLength(bytes, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string replaceInvalidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = utf8SequenceLength(bytes, i);
    if (len == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string escapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    const std::size_t len = utf8SequenceLength(text, i, &c);
    if (len == 0) {
      // A stray byte such as 0x9B can act as a control sequence introducer on some terminals.
      out += kReplacement;
      ++i;
      continue;
    }
    if (needsEscape(c)) {
      appendHexEscape(out, c);
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

std::string messageExcerpt(std::string_view text) {
  const std::size_t shown = prefixBytes(text, kShownCharacters);
  std::string out = escapeControlCharacters(text.substr(0, shown));
  if (shown < text.size()) out += moreBytesMarker(text.size() - shown);
  return out;
}

namespace {

// Appends one field between double quotation marks, escaped as in quotedFieldList, with as many of
// its characters as `characters` allows (which it counts down); answers the bytes of the field shown.
std::size_t appendQuoted(std::string& out, std::string_view field, std::size_t& characters) {
  out += '"';
  std::size_t i = 0;
  for (; characters > 0 && i < field.size(); --characters) {
    char32_t c;
    const std::size_t len = utf8SequenceLength(field, i, &c);
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    switch (c) {
      case U'\\':
        out += "\\\\";
        break;
      case U'"':
        out += "\\\"";
        break;
      case U'\'':
        out += "\\'";
        break;
      case 0:
        out += "\\0";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      default:
        if (needsEscape(c)) {
          appendHexEscape(out, c);
        } else {
          out.append(field.substr(i, len));
        }
    }
    i += len;
  }
  out += '"';
  return i;
}

}  // namespace

std::string quotedFieldList(std::string_view trimmedLine, std::string_view separator) {
  std::string out = "[";
  std::size_t budget = kShownCharacters;
  const char* const lineEnd = trimmedLine.data() + trimmedLine.size();
  const char* shownEnd = trimmedLine.data();
  bool cut = false;
  FieldCursor cursor(trimmedLine, separator);
  std::string_view field;
  while (cursor.next(field)) {
    if (budget == 0) {
      cut = true;  // a further field, and nothing left to show it with
      break;
    }
    if (out.size() > 1) out += ", ";
    const std::size_t shown = appendQuoted(out, field, budget);
    shownEnd = field.data() + shown;
    if (shown < field.size()) {
      cut = true;
      break;
    }
  }
  if (cut) out += moreBytesMarker(static_cast<std::size_t>(lineEnd - shownEnd));
  out += "]";
  return out;
}

std::string fileURLText(const std::string& path, const std::string& currentDirectory) {
  std::string full = !path.empty() && path[0] == '/' ? path : currentDirectory + "/" + path;
  // Resolve "." and ".." segments and collapse repeated slashes.
  std::vector<std::string_view> segments;
  std::string_view rest(full);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view seg = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(seg);
  }
  const bool trailingSlash = full.size() > 1 && full.back() == '/';
  std::string url = "file://";
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto encode = [&](std::string_view seg) {
    for (const char ch : seg) {
      const auto b = static_cast<unsigned char>(ch);
      const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                         std::strchr("-._~!$&'()*+,;=:@", b) != nullptr;
      if (plain && b != 0) {
        url += ch;
      } else {
        url += '%';
        url += kHex[b >> 4];
        url += kHex[b & 0x0F];
      }
    }
  };
  if (segments.empty()) url += '/';
  for (const std::string_view seg : segments) {
    url += '/';
    encode(seg);
  }
  if (trailingSlash && !segments.empty()) url += '/';
  return url;
}

std::string fileURLText(const std::string& path) {
  std::string cwd;
  std::vector<char> buf(4096);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) break;
    buf.resize(buf.size() * 2);
  }
  cwd = buf.data();
  return fileURLText(path, cwd.empty() ? std::string("/") : cwd);
}

std::optional<std::string> checkInputSettings(const InputSettings& settings) {
  if (settings.skipHeaderLines < 0) {
    return "ERROR: the number of header lines to skip must not be negative (given " +
           decimal(settings.skipHeaderLines) + "). Aborting";
  }
  if (settings.decimate < 1) {
    return "ERROR: the decimation must be 1 or more (given " + decimal(settings.decimate) + "). Aborting";
  }
  const std::string& sep = settings.columnSeparator;
  if (!isValidUtf8(sep) || codePointCount(sep) != 1) {
    return "ERROR: the column separator must be exactly one character (given '" +
           escapeControlCharacters(sep) +
           "'). The default is a real tab character; to give one, type it or write $'\\t' in the shell. "
           "Aborting";
  }
  return std::nullopt;
}

void parseSeriesTextInto(std::string_view text, const std::string& urlText, const InputSettings& s,
                         SeriesReadResult& result) {
  // A byte-order mark at the very start is how some programs (spreadsheet exports) mark UTF-8
  // text; like common text readers, drop it. Anywhere else it is an ordinary character.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  PieceCursor cursor(text);
  std::string_view piece;
  for (std::int64_t skipped = 0; skipped < s.skipHeaderLines; ++skipped) {
    if (!cursor.next(piece)) {
      // Every piece was a header line. The message counts lines as the user sees them.
      result.error = "ERROR: file " + urlText + " has " + decimal(userLineCount(text)) +
                     " lines, fewer than the " + decimal(s.skipHeaderLines) +
                     " header lines to skip. Aborting";
      return;
    }
  }
  if (s.decimate != 1) {
    const double newDeltaT = static_cast<double>(s.decimate) * result.deltaT;
    result.infoMessages.push_back("Decimate option set to " + decimal(s.decimate) +
                                  ". Adjusting deltaT from " + flagwork::doubleDescription(result.deltaT) +
                                  " to " + flagwork::doubleDescription(newDeltaT));
    result.deltaT = newDeltaT;
  }

  const std::string_view sep(s.columnSeparator);
  const auto A = s.abscissaColumn;
  const auto O = s.ordinateColumn;
  const auto C = s.ordinateComplexColumn;
  // Column numbers as the user gave them; computed without overflow for any index.
  auto userColumn = [](std::int64_t index) {
    return index == INT64_MAX ? std::string("9223372036854775808") : decimal(index + 1);
  };
  // Room for the samples the text can hold, so that the series arrays are made once, at about
  // their final size; a text of blank or short lines reserves nothing and the arrays grow.
  const std::size_t expected = sampleLineBound(text) / static_cast<std::size_t>(s.decimate) + 1;
  platform::reserveLargeArray(result.time, expected);
  platform::reserveLargeArray(result.data, expected);
  if (s.complex) platform::reserveLargeArray(result.cplxdata, expected);
  // Header skip done; empty pieces are dropped, then every decimate-th piece is kept.
  std::int64_t nonEmpty = 0;
  std::size_t k = 0;  // index of the kept line
  while (cursor.next(piece)) {
    if (piece.empty()) continue;
    const bool keep = nonEmpty % s.decimate == 0;
    ++nonEmpty;
    if (!keep) continue;
    const std::string_view line = piece;
    const std::string_view trimmed = trim(line);
    const LineFields f = readLineFields(trimmed, sep, A, O, C, s.complex);
    const std::int64_t n = f.count;
    // Built only for a message: most lines never need it.
    auto linePrefix = [&] {
      return "ERROR: file " + urlText + ", line #" + decimal(static_cast<std::int64_t>(k + 1));
    };
    auto original = [&] {
      return s.originalLine == OriginalLineForm::rawLine ? messageExcerpt(line)
                                                         : quotedFieldList(trimmed, sep);
    };
    // A split that stopped early has passed every requested index; a negative or missing index
    // makes it run to the end, so the count in the messages is exact.
    auto valid = [n](std::int64_t index) { return index >= 0 && index < n; };
    if (n < 2) {
      result.error =
          linePrefix() + " has less than 2 columns. Aborting.\n Original line = '" + original() + "'";
      return;
    }
    if (!s.complex) {
      if (!valid(A) || !valid(O)) {
        result.error = linePrefix() + " does not contain columns for requested abscissa(" + userColumn(A) +
                       "), and ordinate(" + userColumn(O) + "). Line has " + decimal(n) +
                       " columns. \n Original line = '" + original() + "'";
        return;
      }
    } else {
      if (!valid(A) || !valid(O) || !valid(C)) {
        result.error = linePrefix() + " does not contain columns for requested abscissa(" + userColumn(A) +
                       "), ordinate(" + userColumn(O) + ") and complex ordinate(" + userColumn(C) +
                       "). Line has " + decimal(n) + " columns. \n Original line = '" + original() + "'";
        return;
      }
      if (n < 3) {
        result.error = linePrefix() + " has less than 3 columns. Aborting";
        return;
      }
    }
    double t = 0.0;
    double v = 0.0;
    double w = 0.0;
    const bool parsed = flagwork::parseNumberField(f.abscissa, t) &&
                        flagwork::parseNumberField(f.ordinate, v) &&
                        (!s.complex || flagwork::parseNumberField(f.imaginary, w));
    if (!parsed) {
      std::string list = "[" + messageExcerpt(f.abscissa) + ", " + messageExcerpt(f.ordinate);
      if (s.complex) list += ", " + messageExcerpt(f.imaginary);
      result.error =
          linePrefix() + " has column data that cannot be parsed as a number " + list + "]. Aborting";
      return;
    }
    if (s.negativeDaysToKiloyears) t = (t / 365.25) / -1000.0;
    if (s.zeroAbscissaAsPositive && t == 0.0) t = 0.0;
    result.time.push_back(t);
    result.data.push_back(v);
    if (s.complex) result.cplxdata.push_back(w);
    ++k;
  }
  result.infoMessages.push_back("read " + decimal(static_cast<std::int64_t>(result.data.size())) + " lines");
}

SeriesReadResult parseSeriesText(std::string_view text, const std::string& urlText,
                                 const InputSettings& settings) {
  SeriesReadResult result;
  result.deltaT = settings.deltaT;
  if (auto bad = checkInputSettings(settings)) {
    result.error = std::move(bad);
    return result;
  }
  parseSeriesTextInto(text, urlText, settings, result);
  return result;
}

SeriesReadResult readSeries(const std::string& fileArgument, const InputSettings& settings) {
  SeriesReadResult result;
  result.deltaT = settings.deltaT;
  const bool isStdin = fileArgument == "-";
  result.infoMessages.push_back("Chosen File: " +
                                (isStdin ? std::string("STDIN") : escapeControlCharacters(fileArgument)));
  const std::string url = fileURLText(fileArgument);
  if (auto bad = checkInputSettings(settings)) {
    result.error = std::move(bad);
    return result;
  }
  std::string text;
  if (isStdin) {
    // Standard input is read like a file: one that cannot be read (a directory, a closed
    // descriptor) is an error, never an empty or partial series.
    if (const int err = readAll(STDIN_FILENO, text); err != 0) {
      result.error = cannotBeRead(url, err);
      return result;
    }
    if (!isValidUtf8(text)) text = replaceInvalidUtf8(text);
  } else {
    const int fd = ::open(fileArgument.c_str(), O_RDONLY | O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
      err = readAll(fd, text);
      ::close(fd);
    }
    if (err != 0) {
      result.error = cannotBeRead(url, err);
      return result;
    }
    if (!isValidUtf8(text)) {
      result.error = "ERROR: file " + url + " is not UTF-8 text. Aborting";
      return result;
    }
  }
  parseSeriesTextInto(text, url, settings, result);
  return result;
}

}  // namespace orvane
