#include "SeriesInput/SeriesInput.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "Platform/MemoryPolicy.hpp"
#include "Platform/NumberText.hpp"
#include "SeriesInput/MessageText.hpp"
#include "SeriesInput/NumberField.hpp"
#include "SeriesInput/detail/TextScan.hpp"

namespace seriesinput {
namespace {

using detail::FieldCursor;
using detail::trim;
using detail::utf8SequenceLength;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

std::optional<std::string> checkInputSettings(const InputSettings& settings) {
  if (settings.skipHeaderLines < 0) {
    return "ERROR: the number of header lines to skip must not be negative (given " +
           std::to_string(settings.skipHeaderLines) + "). Aborting";
  }
  if (settings.decimate < 1) {
    return "ERROR: the decimation must be 1 or more (given " + std::to_string(settings.decimate) +
           "). Aborting";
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

namespace {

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
      result.error = "ERROR: file " + urlText + " has " + std::to_string(userLineCount(text)) +
                     " lines, fewer than the " + std::to_string(s.skipHeaderLines) +
                     " header lines to skip. Aborting";
      return;
    }
  }
  if (s.decimate != 1) {
    const double newDeltaT = static_cast<double>(s.decimate) * result.deltaT;
    result.infoMessages.push_back("Decimate option set to " + std::to_string(s.decimate) +
                                  ". Adjusting deltaT from " + platform::plainNumberText(result.deltaT) +
                                  " to " + platform::plainNumberText(newDeltaT));
    result.deltaT = newDeltaT;
  }

  const std::string_view sep(s.columnSeparator);
  const auto A = s.abscissaColumn;
  const auto O = s.ordinateColumn;
  const auto C = s.ordinateComplexColumn;
  // Column numbers as the user gave them; computed without overflow for any index.
  auto userColumn = [](std::int64_t index) {
    return index == INT64_MAX ? std::string("9223372036854775808") : std::to_string(index + 1);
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
      return "ERROR: file " + urlText + ", line #" + std::to_string(static_cast<std::int64_t>(k + 1));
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
                       "), and ordinate(" + userColumn(O) + "). Line has " + std::to_string(n) +
                       " columns. \n Original line = '" + original() + "'";
        return;
      }
    } else {
      if (!valid(A) || !valid(O) || !valid(C)) {
        result.error = linePrefix() + " does not contain columns for requested abscissa(" + userColumn(A) +
                       "), ordinate(" + userColumn(O) + ") and complex ordinate(" + userColumn(C) +
                       "). Line has " + std::to_string(n) + " columns. \n Original line = '" + original() +
                       "'";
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
    const bool parsed = parseNumberField(f.abscissa, t) && parseNumberField(f.ordinate, v) &&
                        (!s.complex || parseNumberField(f.imaginary, w));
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
  result.infoMessages.push_back("read " + std::to_string(static_cast<std::int64_t>(result.data.size())) +
                                " lines");
}

}  // namespace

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

}  // namespace seriesinput
