#include "orvane/SeriesInput.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Flagwork/NumberField.hpp"
#include "Flagwork/NumberText.hpp"
#include "Platform/HugePages.hpp"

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

bool isWhiteSpace(char32_t c) {
  // The tab and the Unicode space separators (general category Zs).
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool isControl(char32_t c) { return (c < 0x20 && c != 0x09) || (c >= 0x7F && c <= 0x9F); }

void appendHexEscape(std::string& out, char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%02X}", static_cast<unsigned>(c));
  out += buf;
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
      std::size_t endLen = 0;
      if (b <= 0x0D) {
        endLen = 1;
      } else if (b == 0xC2 && i + 1 < size && static_cast<unsigned char>(text_[i + 1]) == 0x85) {
        endLen = 2;
      } else if (b == 0xE2 && i + 2 < size && static_cast<unsigned char>(text_[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text_[i + 2]) == 0xA8 ||
                  static_cast<unsigned char>(text_[i + 2]) == 0xA9)) {
        endLen = 3;
      }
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

// Fields of a trimmed line split at `sep`, empty fields dropped, each field trimmed.
void splitFields(std::string_view line, std::string_view sep, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t at = line.find(sep, start);
    const std::size_t end = at == std::string_view::npos ? line.size() : at;
    if (end > start) fields.push_back(trim(line.substr(start, end - start)));
    if (at == std::string_view::npos) break;
    start = at + sep.size();
  }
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

// Reads a stream to its end; false on a read error (a directory, for instance). The text is read
// straight into its string; a regular file's size sets the capacity once, so a long file is
// neither copied through a buffer nor moved while the string grows.
bool readAll(std::FILE* file, std::string& out) {
  out.clear();
  std::size_t capacity = std::size_t{1} << 16;
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // One byte more than the size, so that reaching the end needs no second allocation.
    capacity = static_cast<std::size_t>(info.st_size) + 1;
  }
  errno = 0;
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) {
      const std::size_t grown = std::max(capacity, out.size() * 2);
      // A long text's fresh memory costs more in page faults than the reading itself.
      out.reserve(grown);
      platform::adviseHugePages(out.data() + out.size(), grown - out.size());
      out.resize(grown);
    }
    const std::size_t want = out.size() - used;
    const std::size_t got = std::fread(out.data() + used, 1, want, file);
    used += got;
    if (got < want) {
      out.resize(used);
      return std::ferror(file) == 0;
    }
  }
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
    if (isControl(c)) {
      appendHexEscape(out, c);
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

std::string quotedFieldList(const std::vector<std::string_view>& fields) {
  std::string out = "[";
  for (std::size_t f = 0; f < fields.size(); ++f) {
    if (f > 0) out += ", ";
    out += '"';
    const std::string_view field = fields[f];
    for (std::size_t i = 0; i < field.size();) {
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
          if (isControl(c)) {
            appendHexEscape(out, c);
          } else {
            out.append(field.substr(i, len));
          }
      }
      i += len;
    }
    out += '"';
  }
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
  PieceCursor cursor(text);
  std::string_view piece;
  for (std::int64_t skipped = 0; skipped < s.skipHeaderLines; ++skipped) {
    if (!cursor.next(piece)) {
      // Every piece was a header line: `skipped` is the number of pieces.
      result.error = "ERROR: file " + urlText + " has " + decimal(skipped) + " lines, fewer than the " +
                     decimal(s.skipHeaderLines) + " header lines to skip. Aborting";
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
  // Room for one sample per line feed (a text without any takes the arrays' own growth): the
  // series arrays are then made once, at about their final size.
  const auto lineFeeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  const std::size_t expected = lineFeeds / static_cast<std::size_t>(s.decimate) + 1;
  platform::reserveOnHugePages(result.time, expected);
  platform::reserveOnHugePages(result.data, expected);
  if (s.complex) platform::reserveOnHugePages(result.cplxdata, expected);
  std::vector<std::string_view> fields;
  // Header skip done; empty pieces are dropped, then every decimate-th piece is kept.
  std::int64_t nonEmpty = 0;
  std::size_t k = 0;  // index of the kept line
  while (cursor.next(piece)) {
    if (piece.empty()) continue;
    const bool keep = nonEmpty % s.decimate == 0;
    ++nonEmpty;
    if (!keep) continue;
    const std::string_view line = piece;
    splitFields(trim(line), sep, fields);
    const auto n = static_cast<std::int64_t>(fields.size());
    // Built only for a message: most lines never need it.
    auto linePrefix = [&] {
      return "ERROR: file " + urlText + ", line #" + decimal(static_cast<std::int64_t>(k + 1));
    };
    auto original = [&] {
      return s.originalLine == OriginalLineForm::rawLine ? escapeControlCharacters(line)
                                                         : quotedFieldList(fields);
    };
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
    const std::string_view fa = fields[static_cast<std::size_t>(A)];
    const std::string_view fo = fields[static_cast<std::size_t>(O)];
    const std::string_view fc = s.complex ? fields[static_cast<std::size_t>(C)] : std::string_view();
    double t = 0.0;
    double v = 0.0;
    double w = 0.0;
    const bool parsed = flagwork::parseNumberField(fa, t) && flagwork::parseNumberField(fo, v) &&
                        (!s.complex || flagwork::parseNumberField(fc, w));
    if (!parsed) {
      std::string list = "[" + escapeControlCharacters(fa) + ", " + escapeControlCharacters(fo);
      if (s.complex) list += ", " + escapeControlCharacters(fc);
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
    readAll(stdin, text);
    if (!isValidUtf8(text)) text = replaceInvalidUtf8(text);
  } else {
    std::FILE* file = std::fopen(fileArgument.c_str(), "rb");
    int err = file == nullptr ? errno : 0;
    if (file != nullptr) {
      if (!readAll(file, text)) err = errno != 0 ? errno : EIO;
      std::fclose(file);
    }
    if (err != 0) {
      result.error = "ERROR: file " + url + " cannot be read (" + std::strerror(err) + "). Aborting";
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
