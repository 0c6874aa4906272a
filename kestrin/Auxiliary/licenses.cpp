/*
 * Builds the two texts kestrin prints on request. licenses() gives a table of the works it draws
 * on to auxiliary::licenseListing; each work has a long description, a one-line summary and a
 * section text. references() returns a fixed text. Each function keeps its text in a
 * function-local static that is built on the first call, so the reference it returns stays valid
 * until the process ends.
 */
#include "kestrin/Auxiliary/licenses.hpp"

#include "Auxiliary/LicenseTexts.hpp"

namespace kestrin {

// Shared with the banner and the version line in the driver, and passed into the section for
// kestrin's own licence.
const char* const kMakersNotice = "(c) 2024 the kestrin developers";

// The lambda runs once, on the first call; C++ makes that first initialization of a local static
// thread-safe.
const std::string& licenses() {
  // The works are needed only while the listing is made.
  static const std::string text = [] {
    // Each entry holds, in order: the full description, the one-line summary, and the section text
    // that is reproduced in full.
    const auxiliary::LicensedWork works[] = {
        {"FFTW 3, the Fastest Fourier Transform in the West, by Matteo Frigo and Steven G. Johnson\n"
         "   (https://www.fftw.org), used for every discrete Fourier transform.\n"
         "   License: GNU General Public License, version 2 or (at your option) any later version.\n",
         "FFTW 3: GNU General Public License, version 2 or later", auxiliary::fftwSection()},
        {"The reference BLAS and LAPACK (https://www.netlib.org/lapack/), used for the linear algebra\n"
         "   of the polynomial detrending.\n"
         "   License: modified BSD license.\n",
         "Reference BLAS and LAPACK: modified BSD license", std::string(auxiliary::lapackLicenseText())},
        // A published method: nothing to reproduce, so no section.
        {"The Taner bandpass filter and the envelope attributes, implemented here from their published\n"
         "   description: M. T. Taner, \"Attributes Revisited\", Technical Publication, Rock Solid Images,\n"
         "   Houston, Texas (2003), http://www.rocksolidimages.com.\n"
         "   License: not applicable (a published method; no third-party code is included).\n",
         "", ""},
        {"kestrin itself, its numeric library and its command-line frame\n"
         "   (https://www.gnu.org/licenses/gpl-3.0.html).\n"
         "   License: GNU General Public License, version 3 or (at your option) any later version.\n",
         "kestrin: GNU General Public License, version 3 or later",
         auxiliary::ownGplVersion3Section(kMakersNotice)},
    };
    // The `works` array is local to the lambda, so it is freed as soon as the listing string
    // exists.
    return auxiliary::licenseListing(
        "kestrin uses libraries, algorithms and code from the works listed below:", works);
  }();
  return text;
}

// A plain literal held as a static string, so callers get a stable reference, as with licenses().
const std::string& references() {
  static const std::string text =
      "kestrin implements the Taner bandpass filter, applied in the frequency domain, and the envelope "
      "attributes.\n"
      "M. T. Taner, \"Attributes Revisited\", Technical Publication, Rock Solid Images, Houston, Texas "
      "(2003), "
      "http://www.rocksolidimages.com";
  return text;
}

}  // namespace kestrin
