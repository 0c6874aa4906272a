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
#include "Platform/Parallel.hpp"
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

  // The text from the next piece on: the pieces still to come, or nothing when none is left.
  std::string_view rest() const { return done_ ? std::string_view() : text_.substr(pos_); }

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
    return "ERROR: the number of header lines to skip must be 0 or more (given " +
           std::to_string(settings.skipHeaderLines) + "). Aborting";
  }
  if (settings.decimate < 1) {
    return "ERROR: the decimation must be 1 or more (given " + std::to_string(settings.decimate) +
           "). Aborting";
  }
  const std::string& sep = settings.columnSeparator;
  if (!isValidUtf8(sep) || codePointCount(sep) != 1) {
    // The value stands outside any parenthesis: a cut one ends in the excerpt's own "(N more bytes)".
    return "ERROR: the column separator must be exactly one character, not " + messageExcerpt(sep, "'") +
           ". The default is a real tab character; to give one, type it or write $'\\t' in the shell. "
           "Aborting";
  }
  return std::nullopt;
}

namespace {

// Column numbers as the user gave them; computed without overflow for any index.
std::string userColumn(std::int64_t index) {
  return index == INT64_MAX ? std::string("9223372036854775808") : std::to_string(index + 1);
}

// The samples of a run of lines.
struct Columns {
  std::vector<double> time, data, cplxdata;
  std::optional<std::string> error;
};

// Reads the lines of `body`, a text after the header whose pieces are whole lines of the input.
// Empty pieces are dropped; of the others, the j-th (counted from 0 at the start of `body`) is
// kept when nonEmptyBefore + j is a multiple of the decimation, nonEmptyBefore being the number
// of non-empty pieces before `body`. keptBefore, the number of lines kept before `body`, numbers
// the lines in messages. The first line that cannot be read sets out.error and ends the reading;
// the samples before it are in the arrays.
void readLines(std::string_view body, const std::string& urlText, const InputSettings& s,
               std::int64_t nonEmptyBefore, std::size_t keptBefore, Columns& out) {
  const std::string_view sep(s.columnSeparator);
  const auto A = s.abscissaColumn;
  const auto O = s.ordinateColumn;
  const auto C = s.ordinateComplexColumn;
  // Room for the samples the text can hold, so that the series arrays are made once, at about
  // their final size; a text of blank or short lines reserves nothing and the arrays grow.
  const std::size_t expected = sampleLineBound(body) / static_cast<std::size_t>(s.decimate) + 1;
  platform::reserveLargeArray(out.time, out.time.size() + expected);
  platform::reserveLargeArray(out.data, out.data.size() + expected);
  if (s.complex) platform::reserveLargeArray(out.cplxdata, out.cplxdata.size() + expected);
  PieceCursor cursor(body);
  std::string_view piece;
  std::int64_t nonEmpty = nonEmptyBefore;
  std::size_t k = keptBefore;  // index of the kept line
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
    // The line between single quotation marks, cut as every input text in messages is.
    auto original = [&] {
      return s.originalLine == OriginalLineForm::rawLine ? messageExcerpt(line, "'")
                                                         : quotedFieldList(trimmed, sep, "'");
    };
    // A split that stopped early has passed every requested index; a negative or missing index
    // makes it run to the end, so the count in the messages is exact.
    auto valid = [n](std::int64_t index) { return index >= 0 && index < n; };
    if (n < 2) {
      out.error = linePrefix() + " has less than 2 columns. Aborting.\n Original line = " + original();
      return;
    }
    if (!s.complex) {
      if (!valid(A) || !valid(O)) {
        out.error = linePrefix() + " does not contain columns for requested abscissa(" + userColumn(A) +
                    "), and ordinate(" + userColumn(O) + "). Line has " + std::to_string(n) +
                    " columns. \n Original line = " + original();
        return;
      }
    } else {
      if (!valid(A) || !valid(O) || !valid(C)) {
        out.error = linePrefix() + " does not contain columns for requested abscissa(" + userColumn(A) +
                    "), ordinate(" + userColumn(O) + ") and complex ordinate(" + userColumn(C) +
                    "). Line has " + std::to_string(n) + " columns. \n Original line = " + original();
        return;
      }
      if (n < 3) {
        out.error = linePrefix() + " has less than 3 columns. Aborting";
        return;
      }
    }
    double t = 0.0;
    double v = 0.0;
    double w = 0.0;
    const bool parsed = parseNumberField(f.abscissa, t) && parseNumberField(f.ordinate, v) &&
                        (!s.complex || parseNumberField(f.imaginary, w));
    if (!parsed) {
      std::string list(1, '[');
      list += messageExcerpt(f.abscissa) + ", " + messageExcerpt(f.ordinate);
      if (s.complex) list += ", " + messageExcerpt(f.imaginary);
      out.error = linePrefix() + " has column data that cannot be parsed as a number " + list + "]. Aborting";
      return;
    }
    if (s.negativeDaysToKiloyears) t = (t / 365.25) / -1000.0;
    if (s.zeroAbscissaAsPositive && t == 0.0) t = 0.0;
    out.time.push_back(t);
    out.data.push_back(v);
    if (s.complex) out.cplxdata.push_back(w);
    ++k;
  }
}

std::int64_t nonEmptyPieceCount(std::string_view text) {
  PieceCursor cursor(text);
  std::string_view piece;
  std::int64_t count = 0;
  while (cursor.next(piece)) count += piece.empty() ? 0 : 1;
  return count;
}

// `text` cut into blocks of about `blockBytes`, each ending just after a line feed (or at the
// end). A line feed is a line end in any text and no part of a longer character, so every piece
// of the text lies within one block, and the blocks' pieces are those of the text, in order,
// apart from the empty piece after each block's last line feed.
std::vector<std::string_view> linesInBlocks(std::string_view text, std::size_t blockBytes) {
  std::vector<std::string_view> blocks;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t want = start + std::max<std::size_t>(blockBytes, 1);
    std::size_t end = text.size();
    if (want < text.size()) {
      const std::size_t feed = text.find('\n', want - 1);
      if (feed != std::string_view::npos) end = feed + 1;
    }
    blocks.push_back(text.substr(start, end - start));
    start = end;
  }
  return blocks;
}

template <class T>
void appendAll(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// readLines over the blocks of `body`, the blocks read in parallel: the same samples, and the
// same error, as one readLines over the whole body. Where a line of a block cannot be read, the
// block is read again once every block before it is known, for the line number in the message.
void readLinesInBlocks(std::string_view body, const std::string& urlText, const InputSettings& s,
                       std::size_t blockBytes, Columns& out) {
  const std::vector<std::string_view> blocks = linesInBlocks(body, blockBytes);
  // Which lines a block keeps depends on the non-empty lines before it; without decimation on none.
  std::vector<std::int64_t> nonEmptyBefore(blocks.size(), 0);
  if (s.decimate != 1) {
    std::vector<std::int64_t> counts(blocks.size());
    platform::parallelFor(blocks.size(), [&](std::size_t b) { counts[b] = nonEmptyPieceCount(blocks[b]); });
    for (std::size_t b = 1; b < blocks.size(); ++b) nonEmptyBefore[b] = nonEmptyBefore[b - 1] + counts[b - 1];
  }
  std::vector<Columns> parts(blocks.size());
  platform::parallelFor(blocks.size(), [&](std::size_t b) {
    readLines(blocks[b], urlText, s, nonEmptyBefore[b], 0, parts[b]);
  });
  std::size_t kept = 0;
  std::size_t used = blocks.size();
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (parts[b].error) {
      parts[b] = Columns{};
      readLines(blocks[b], urlText, s, nonEmptyBefore[b], kept, parts[b]);
      used = b + 1;
      break;
    }
    kept += parts[b].time.size();
  }
  out.error = std::move(parts[used - 1].error);
  std::size_t total = 0;
  for (std::size_t b = 0; b < used; ++b) total += parts[b].time.size();
  platform::reserveLargeArray(out.time, total);
  platform::reserveLargeArray(out.data, total);
  if (s.complex) platform::reserveLargeArray(out.cplxdata, total);
  for (std::size_t b = 0; b < used; ++b) {
    appendAll(out.time, parts[b].time);
    appendAll(out.data, parts[b].data);
    appendAll(out.cplxdata, parts[b].cplxdata);
    parts[b] = Columns{};
  }
}

// A block takes 1.5-2 ms to read on one core: enough to cost little to hand over, small enough
// that a few megabytes give every thread several.
constexpr std::size_t kBlockBytes = std::size_t{1} << 18;

// Text below this is read on the calling thread: its reading (some 7 ms per megabyte on one core)
// saves less than making the pool's threads costs (2-5 ms for seven). From here on it pays
// (1 MB of complex samples: 7.4 ms on one core, 3.7 ms on eight, the threads made included).
// Whether the text is read in blocks changes nothing in what is read.
constexpr std::size_t kMinBytesForThreads = std::size_t{1} << 20;

void parseSeriesTextInto(std::string_view text, const std::string& urlText, const InputSettings& s,
                         std::size_t blockBytes, SeriesReadResult& result) {
  // A byte-order mark at the very start is how some programs (spreadsheet exports) mark UTF-8
  // text; like common text readers, drop it. Anywhere else it is an ordinary character.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  PieceCursor cursor(text);
  std::string_view piece;
  for (std::int64_t skipped = 0; skipped < s.skipHeaderLines; ++skipped) {
    if (!cursor.next(piece)) {
      // Every piece was a header line. The message counts lines as the user sees them.
      result.error = "ERROR: file " + urlText + " has " +
                     countText(static_cast<std::uint64_t>(userLineCount(text)), "line", "lines") +
                     ", fewer than the " +
                     countText(static_cast<std::uint64_t>(s.skipHeaderLines), "header line", "header lines") +
                     " to skip. Aborting";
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

  // Header skip done; the rest is read line by line.
  const std::string_view body = cursor.rest();
  Columns columns;
  if (blockBytes != 0 && body.size() > blockBytes) {
    readLinesInBlocks(body, urlText, s, blockBytes, columns);
  } else {
    readLines(body, urlText, s, 0, 0, columns);
  }
  result.time = std::move(columns.time);
  result.data = std::move(columns.data);
  result.cplxdata = std::move(columns.cplxdata);
  if (columns.error) {
    result.error = std::move(columns.error);
    return;
  }
  result.infoMessages.push_back("read " + std::to_string(static_cast<std::int64_t>(result.data.size())) +
                                " lines");
}

// Blocks for reading `bytes` of text with as many threads as the process may use; 0 reads it in
// one piece, on the calling thread.
std::size_t blockBytesForThreads(std::size_t bytes) {
  return platform::parallelPartCount(bytes, kMinBytesForThreads) > 1 ? kBlockBytes : 0;
}

// isValidUtf8 over blocks that end in line feeds, in parallel. A walk through valid text meets
// every line feed as a character of its own, and a line feed after a lead byte is invalid
// wherever the cut is, so the text is valid exactly when every block is.
bool isValidUtf8Text(std::string_view text) {
  // The check itself is quick (some 0.1 ms per megabyte); it uses threads only for text that
  // the reading after it reads on them anyway.
  const std::size_t blockBytes = blockBytesForThreads(text.size());
  if (blockBytes == 0 || text.size() <= blockBytes) return isValidUtf8(text);
  const std::vector<std::string_view> blocks = linesInBlocks(text, blockBytes);
  std::vector<char> valid(blocks.size());
  platform::parallelFor(blocks.size(), [&](std::size_t b) { valid[b] = isValidUtf8(blocks[b]) ? 1 : 0; });
  return std::all_of(valid.begin(), valid.end(), [](char v) { return v != 0; });
}

}  // namespace

SeriesReadResult parseSeriesText(std::string_view text, const std::string& urlText,
                                 const InputSettings& settings) {
  return detail::parseSeriesTextInBlocks(text, urlText, settings, blockBytesForThreads(text.size()));
}

SeriesReadResult detail::parseSeriesTextInBlocks(std::string_view text, const std::string& urlText,
                                                 const InputSettings& settings, std::size_t blockBytes) {
  SeriesReadResult result;
  result.url = urlText;
  result.deltaT = settings.deltaT;
  if (auto bad = checkInputSettings(settings)) {
    result.error = std::move(bad);
    return result;
  }
  parseSeriesTextInto(text, urlText, settings, blockBytes, result);
  return result;
}

SeriesReadResult readSeries(const std::string& fileArgument, const InputSettings& settings) {
  SeriesReadResult result;
  result.url = fileURLText(fileArgument);
  result.deltaT = settings.deltaT;
  const bool isStdin = fileArgument == "-";
  result.infoMessages.push_back("Chosen File: " +
                                (isStdin ? std::string("STDIN") : escapeControlCharacters(fileArgument)));
  const std::string& url = result.url;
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
    if (!isValidUtf8Text(text)) text = replaceInvalidUtf8(text);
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
    if (!isValidUtf8Text(text)) {
      result.error = "ERROR: file " + url + " is not UTF-8 text. Aborting";
      return result;
    }
  }
  parseSeriesTextInto(text, url, settings, blockBytesForThreads(text.size()), result);
  return result;
}

}  // namespace seriesinput
