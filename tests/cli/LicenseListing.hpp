#pragma once
// The licence texts in a program's --licenses listing, checked against the text files they are
// built from: each occurrence of a text stands as a marker such as <<licenses/LAPACK.txt>>, so
// that a golden file holds the exact headings and framing, and shows where each text appears.
// A text that is changed, cut short or missing keeps no marker; one that appears twice, two.
// The text files themselves are held to their size and an FNV-1a hash of their bytes, so that an
// edit of a licence file is a deliberate change of this table too, as it was of a golden copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/ProcessRunner.hpp"

namespace cli {

inline std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3u;
  }
  return h;
}

inline std::string withLicenseTextsMarked(std::string listing) {
  struct LicenseFile {
    const char* name;
    std::size_t size;
    std::uint64_t hash;
  };
  static constexpr LicenseFile kFiles[] = {
      {"LICENSE", 35149, 0x3a7b2fcbc1b66470u},
      {"licenses/FFTW.txt", 356, 0xf81426605539ad71u},
      {"licenses/GPL-2.0.txt", 18092, 0xa36465b10012a32eu},
      {"licenses/LAPACK.txt", 2111, 0x847531c7198338a8u},
  };
  std::vector<std::pair<std::string, std::string>> texts;  // marker, text
  for (const LicenseFile& file : kFiles) {
    const char* name = file.name;
    std::string text = readFile(std::string(ZV_SOURCE_DIR) + "/" + name);
    EXPECT_EQ(text.size(), file.size) << name << " is not the licence text it was";
    EXPECT_EQ(fnv1a(text), file.hash) << name << " is not the licence text it was";
    // The programs embed a text without the line feed that ends its file.
    if (text.size() < 2 || text.back() != '\n' || text[text.size() - 2] == '\n') {
      ADD_FAILURE() << name << " should hold a text ending in one line feed";
      continue;
    }
    text.pop_back();
    texts.emplace_back("<<" + std::string(name) + ">>", std::move(text));
  }
  // Longest first, so that a text that held another would still be found whole.
  std::sort(texts.begin(), texts.end(),
            [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
  for (const auto& [marker, text] : texts) {
    for (std::size_t at = listing.find(text); at != std::string::npos; at = listing.find(text, at)) {
      listing.replace(at, text.size(), marker);
      at += marker.size();
    }
  }
  return listing;
}

}  // namespace cli
