// orvane: frequency analysis (NAFF) of an equidistantly sampled series.
#include <exception>

#include "Platform/BundleInfo.hpp"
#include "Platform/HugePages.hpp"
#include "Startup/CheckedOutput.hpp"
#include "orvane/Run.hpp"

ZV_BUNDLE_INFO({"CFBundleShortVersionString", "0.0.3"}, {"CFBundleVersion", "201"})

int main(int argc, char** argv) {
  startup::reserveStandardStreams();
  platform::keepFreedArraysForReuse();
  // Nothing leaves main: running out of memory, output that cannot be written and every other
  // failure end the run with a message and status 255 instead of an abort.
  try {
    return orvane::run(argc, argv);
  } catch (...) {
    return startup::statusAfterException(std::current_exception(), "read and analyse the input");
  }
}
