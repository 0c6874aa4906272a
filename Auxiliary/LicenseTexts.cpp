/*
 * Builds the text of a program's licence listing from the embedded licence texts. licenseListing()
 * numbers every work in one list and gives a ruled section only to works with a heading; the other
 * two functions build such sections.
 */
#include "Auxiliary/LicenseTexts.hpp"

#include <cstddef>

namespace auxiliary {

std::string licenseListing(std::string_view opening, std::span<const LicensedWork> works) {
  const std::string rule(100, '=');
  std::string list;
  std::string sections;
  for (std::size_t i = 0; i < works.size(); ++i) {
    const std::string number = std::to_string(i + 1) + ") ";
    list.append(number).append(works[i].entry);
    // A work without a heading still takes its number, so every section bears the same number as
    // its list entry.
    if (works[i].heading.empty()) continue;
    if (!sections.empty()) sections += "\n\n";
    sections.append(rule).append("\n").append(number).append(works[i].heading).append("\n");
    sections.append(rule).append("\n\n").append(works[i].section);
  }
  // Each entry already ends in a line feed, so the extra one leaves a blank line before the first
  // section; with no sections the text ends there.
  return std::string(opening) + "\n\n" + list + "\n" + sections;
}

std::string fftwSection() { return std::string(fftwNoticeText()) + "\n\n" + std::string(gplVersion2Text()); }

std::string ownGplVersion3Section(std::string_view makersNotice) {
  return "Copyright " + std::string(makersNotice) +
         "\n"
         "\n"
         "This program is free software: you can redistribute it and/or modify it under the terms of the\n"
         "GNU General Public License as published by the Free Software Foundation, either version 3 of the\n"
         "License, or (at your option) any later version.\n"
         "\n" +
         std::string(gplVersion3Text());
}

}  // namespace auxiliary
