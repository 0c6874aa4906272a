#pragma once
// The texts that orvane prints on request: the licenses of what it draws on, the references on
// the NAFF method, and the maker's notice of the banner and the version line.

#include <string>

namespace orvane {

// Made on first use and kept for the rest of the process.
const std::string& licenses();
const std::string& references();

extern const char* const kMakersNotice;

}  // namespace orvane
