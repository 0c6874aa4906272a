#pragma once
// The licence texts in a program's --licenses listing, checked against the text files they are
// built from: each occurrence of a text stands as a marker such as <<licenses/LAPACK.txt>>, so
// that a golden file holds the exact headings and framing, and shows where each text appears.
// A text that is changed, cut short or missing keeps no marker; one that appears twice, two.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "cli/ProcessRunner.hpp"

namespace cli {

inline std::string withLicenseTextsMarked(std::string listing) {
  std::vector<std::pair<std::string, std::string>> texts;  // marker, text
  for (const char* name : {"LICENSE", "licenses/FFTW.txt", "licenses/GPL-2.0.txt", "licenses/LAPACK.txt"}) {
    std::string text = readFile(std::string(ZV_SOURCE_DIR) + "/" + name);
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
