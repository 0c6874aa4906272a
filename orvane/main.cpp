// orvane: frequency analysis (NAFF) of an equidistantly sampled series.
#include <exception>

#include "Auxiliary/CheckedOutput.hpp"
#include "Platform/BundleInfo.hpp"
#include "Platform/MemoryPolicy.hpp"
#include "orvane/Driver.hpp"

// The version and build number come from the build (orvane/CMakeLists.txt).
ZV_BUNDLE_INFO({"CFBundleShortVersionString", ZV_PROGRAM_VERSION}, {"CFBundleVersion", ZV_PROGRAM_BUILD})

int main(int argc, char** argv) {
  auxiliary::reserveStandardStreams();
  platform::keepFreedArraysForReuse();
  // Nothing leaves main: running out of memory, output that cannot be written and every other
  // failure end the run with a message and status 255 instead of an abort.
  try {
    return orvane::runOrvane(argc, argv);
  } catch (...) {
    return auxiliary::statusAfterException(std::current_exception(), "read and analyse the input");
  }
}
