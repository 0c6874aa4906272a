// kestrin: Taner bandpass and Hilbert envelope of an equidistantly sampled series.
#include "Platform/BundleInfo.hpp"
#include "Platform/HugePages.hpp"
#include "kestrin/Driver.hpp"

ZV_BUNDLE_INFO({"CFBundleShortVersionString", "0.0.1"}, {"CFBundleVersion", "2"})

int main(int argc, char** argv) {
  platform::keepFreedArraysForReuse();
  return kestrinapp::runKestrin(argc, argv);
}
