/*
 * Looks texts up in the executable's key/value list, or in a list that a test puts in its place,
 * falling back to "unknown".
 */
#include "Platform/BundleInfo.hpp"

namespace platform {
namespace {

// Kept apart from overrideList so that an override of nullptr means "no list" rather than "no
// override".
bool overrideActive = false;
const BundleInfoList* overrideList = nullptr;

}  // namespace

std::optional<std::string> bundleInfoValue(const BundleInfoList* list, std::string_view key) {
  if (list == nullptr || list->entries == nullptr) return std::nullopt;
  for (std::size_t i = 0; i < list->count; ++i) {
    const BundleInfoEntry& entry = list->entries[i];
    // Entries with a null key are skipped, and the first matching key wins.
    if (entry.key != nullptr && key == entry.key) {
      // A match without text ends the search; a later duplicate key is never consulted.
      if (entry.value == nullptr) return std::nullopt;
      return std::string(entry.value);
    }
  }
  return std::nullopt;
}

const BundleInfoList* mainBundleInfo() {
  if (overrideActive) return overrideList;
  // The weak reference resolves to a null address when the executable states no list.
  const BundleInfoList* own = &zvMainBundleInfo;
  return own;
}

std::string mainBundleString(std::string_view key) {
  return bundleInfoValue(mainBundleInfo(), key).value_or("unknown");
}

void setMainBundleInfoOverride(const BundleInfoList* list) {
  overrideActive = true;
  overrideList = list;
}

void clearMainBundleInfoOverride() {
  overrideActive = false;
  overrideList = nullptr;
}

}  // namespace platform
