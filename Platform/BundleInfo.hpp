#pragma once
// The information list embedded in an executable: a few key/value texts such as the version
// ("CFBundleShortVersionString") and the build ("CFBundleVersion").
//
// An executable states its list once, at namespace scope in one of its own sources:
//
//   ZV_BUNDLE_INFO({"CFBundleShortVersionString", "0.0.3"}, {"CFBundleVersion", "201"})
//
// The list is compiled into the executable's read-only data. A program (or a test program) that
// states none has no list, and every lookup then answers "unknown".

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct BundleInfoEntry {
  const char* key;
  const char* value;  // nullptr: the entry is present but holds no text
};

struct BundleInfoList {
  const BundleInfoEntry* entries;
  std::size_t count;
};

// The text stored under `key`, or nothing when the list is absent, lacks the key or holds no text.
std::optional<std::string> bundleInfoValue(const BundleInfoList* list, std::string_view key);

// The running executable's list, or nullptr when it states none.
const BundleInfoList* mainBundleInfo();

// The text stored under `key` in the running executable's list, else "unknown".
std::string mainBundleString(std::string_view key);

// Test seam: while set, mainBundleInfo() answers `list` (which may be nullptr, meaning "no list")
// instead of the executable's own. clearMainBundleInfoOverride() restores the executable's list.
void setMainBundleInfoOverride(const BundleInfoList* list);
void clearMainBundleInfoOverride();

}  // namespace platform

// The executable's list; a weak reference, so that an executable without a list still links.
extern "C" const platform::BundleInfoList zvMainBundleInfo __attribute__((weak));

#define ZV_BUNDLE_INFO(...)                                                            \
  namespace {                                                                          \
  const ::platform::BundleInfoEntry zvBundleInfoEntries[] = {__VA_ARGS__};             \
  }                                                                                    \
  extern "C" const ::platform::BundleInfoList zvMainBundleInfo = {zvBundleInfoEntries, \
                                                                  std::size(zvBundleInfoEntries)};
