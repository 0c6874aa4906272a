#pragma once
// The text scanning that the series reader and its message helpers share: UTF-8 decoding, the
// white space of the input format, trimming, and the split of a line into fields. Internal to
// SeriesInput/: nothing outside this folder includes it. Defined here so that the reader's loops
// over millions of lines can inline them.

#include <cstddef>
#include <string_view>

namespace seriesinput::detail {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the bytes there are not UTF-8.
inline std::size_t utf8SequenceLength(std::string_view s, std::size_t i, char32_t* codePoint = nullptr) {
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

inline bool isWhiteSpace(char32_t c) {
  // The tab and the Unicode space separators (general category Zs).
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Trimmed of white space at both ends (the text is valid UTF-8).
inline std::string_view trim(std::string_view s) {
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

}  // namespace seriesinput::detail
