/*
 * Tests looking up string values by key in a bundle info list, and the main-bundle accessors,
 * which read an override list when one is set. A null value, a missing key and a null list each
 * give nullopt, and mainBundleString answers "unknown" in each of those cases.
 */
#include "Platform/BundleInfo.hpp"

#include <gtest/gtest.h>

namespace {

TEST(BundleInfo, ValuesAreLookedUpByKey) {
  const platform::BundleInfoEntry entries[] = {
      {"CFBundleShortVersionString", "0.0.3"}, {"CFBundleVersion", nullptr}, {"Other", "x"}};
  const platform::BundleInfoList list{entries, 3};
  EXPECT_EQ(platform::bundleInfoValue(&list, "CFBundleShortVersionString"), "0.0.3");
  EXPECT_EQ(platform::bundleInfoValue(&list, "CFBundleVersion"), std::nullopt);  // not a text
  EXPECT_EQ(platform::bundleInfoValue(&list, "Missing"), std::nullopt);
  EXPECT_EQ(platform::bundleInfoValue(nullptr, "Other"), std::nullopt);

  platform::setMainBundleInfoOverride(&list);
  EXPECT_EQ(platform::mainBundleString("CFBundleShortVersionString"), "0.0.3");
  EXPECT_EQ(platform::mainBundleString("CFBundleVersion"), "unknown");
  // A null override also answers "unknown", even for a key the list had.
  platform::setMainBundleInfoOverride(nullptr);
  EXPECT_EQ(platform::mainBundleString("CFBundleShortVersionString"), "unknown");
  // The list is local, so clearing the override keeps later tests from reading it after it is
  // gone.
  platform::clearMainBundleInfoOverride();
}

TEST(BundleInfo, AnExecutableWithoutAListAnswersUnknown) {
  // This test program states no list of its own.
  EXPECT_EQ(platform::mainBundleInfo(), nullptr);
  EXPECT_EQ(platform::mainBundleString("CFBundleVersion"), "unknown");
}

}  // namespace
