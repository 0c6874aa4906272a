// orvane: frequency analysis (NAFF) of an equidistantly sampled series.
#include "Platform/BundleInfo.hpp"
#include "Platform/HugePages.hpp"
#include "orvane/Driver.hpp"

ZV_BUNDLE_INFO({"CFBundleShortVersionString", "0.0.3"}, {"CFBundleVersion", "201"})

int main(int argc, char** argv) {
  platform::keepFreedArraysForReuse();
  return orvane::runOrvane(argc, argv);
}
