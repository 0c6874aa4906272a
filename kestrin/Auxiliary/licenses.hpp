#pragma once
// The texts that kestrin prints on request: the licences of what it draws on, the references on
// the Taner filter, and the maker's notice of the banner and the version line.

#include <string>

namespace kestrin {

// Made on first use and kept for the rest of the process.
const std::string& licenses();
const std::string& references();

extern const char* const kMakersNotice;

}  // namespace kestrin
