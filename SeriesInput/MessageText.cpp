#include "SeriesInput/MessageText.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SeriesInput/detail/TextScan.hpp"

namespace seriesinput {
namespace {

using detail::FieldCursor;
using detail::utf8SequenceLength;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isControl(char32_t c) { return (c < 0x20 && c != 0x09) || (c >= 0x7F && c <= 0x9F); }

// Unicode general category Cf (format characters, Unicode 15) and the default-ignorable code
// points: invisible, yet they change what a terminal shows. A zero-width space or a Hangul filler
// (U+3164, which looks like a blank) hides inside a number, U+202E turns the rest of the line
// around, a byte-order mark or a variation selector looks like nothing at all. The Braille pattern
// blank U+2800 is neither, yet it is drawn as an empty cell: a field that holds it looks like a
// number followed by a blank, so it is written out with them.
bool isInvisible(char32_t c) {
  if (c < 0xAD) return false;
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kInvisible[] = {
      {0xAD, 0xAD},       {0x34F, 0x34F},     {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
      {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x115F, 0x1160},   {0x17B4, 0x17B5},
      {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x2800, 0x2800},
      {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
      {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0000, 0xE0FFF},
  };
  for (const Range& r : kInvisible) {
    if (c < r.first) return false;
    if (c <= r.last) return true;
  }
  return false;
}

// Control characters as \u{XX}, invisible ones as \u{XXXX} (five digits beyond U+FFFF).
void appendHexEscape(std::string& out, char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%0*X}", isControl(c) ? 2 : 4, static_cast<unsigned>(c));
  out += buf;
}

bool needsEscape(char32_t c) { return isControl(c) || isInvisible(c); }

// Lines, fields and values longer than this many characters are cut in messages: a message is read
// by a person, and a whole line of a hundred megabytes would cost gigabytes on the way to the log.
constexpr std::size_t kShownCharacters = 200;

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

// The part of an input text that a message shows, and the bytes it leaves out.
struct Cut {
  std::string_view shown;
  std::size_t leftOut = 0;
};

Cut cutForMessage(std::string_view text) {
  const std::size_t shown = prefixBytes(text, kShownCharacters);
  return Cut{text.substr(0, shown), text.size() - shown};
}

// Closes an excerpt: its closing quotation mark, then the marker when the text was cut.
void closeExcerpt(std::string& out, std::string_view quote, const Cut& cut) {
  out += quote;
  if (cut.leftOut > 0) out += "... (" + countText(cut.leftOut, "more byte", "more bytes") + ")";
}

}  // namespace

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

std::string messageExcerpt(std::string_view text, std::string_view quote) {
  const Cut cut = cutForMessage(text);
  std::string out(quote);
  out += escapeControlCharacters(cut.shown);
  closeExcerpt(out, quote, cut);
  return out;
}

std::string countText(std::uint64_t count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

namespace {

// Appends one field between double quotation marks, escaped as in quotedFieldList.
void appendQuoted(std::string& out, std::string_view field) {
  out += '"';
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
        if (needsEscape(c)) {
          appendHexEscape(out, c);
        } else {
          out.append(field.substr(i, len));
        }
    }
    i += len;
  }
  out += '"';
}

}  // namespace

std::string quotedFieldList(std::string_view trimmedLine, std::string_view separator,
                            std::string_view quote) {
  // The fields of the part of the line shown: those wholly inside it, and the one it cuts, up to the cut.
  const Cut cut = cutForMessage(trimmedLine);
  std::string out(quote);
  out += '[';
  FieldCursor cursor(cut.shown, separator);
  std::string_view field;
  bool first = true;
  while (cursor.next(field)) {
    if (!first) out += ", ";
    first = false;
    appendQuoted(out, field);
  }
  out += ']';
  closeExcerpt(out, quote, cut);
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

}  // namespace seriesinput
