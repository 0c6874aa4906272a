#pragma once
// Helpers shared by the fuzz targets: a checked condition that counts as a crash, a usage stream
// that keeps what it is given, and splitting fuzz bytes into texts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Flagwork/CommandLine.hpp"

// A broken property is reported like a crash, with the input kept by libFuzzer.
#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (false)

namespace fuzzsupport {

class StringStream : public flagwork::TextOutputStream {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The bytes cut at every `separator` into at most `limit` texts (the rest stays in the last one).
inline std::vector<std::string> splitBytes(std::string_view bytes, char separator, std::size_t limit) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (out.size() + 1 < limit) {
    const std::size_t at = bytes.find(separator, start);
    if (at == std::string_view::npos) break;
    out.emplace_back(bytes.substr(start, at - start));
    start = at + 1;
  }
  out.emplace_back(bytes.substr(start));
  return out;
}

// No byte that could drive a terminal: C0 controls other than tab and line feed, DEL, and the
// C1 controls (U+0080..U+009F, encoded C2 80..C2 9F).
inline bool freeOfControlCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F) return false;
    if (b == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

}  // namespace fuzzsupport
