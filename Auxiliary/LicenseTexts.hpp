#pragma once
// The licence texts of the works both programs link, shared by their --licenses texts.
// Each text is made on first use, kept for the rest of the process, and has no line feed at
// either end.

#include <string>

namespace auxiliary {

// FFTW's copyright, its GPL notice (version 2 or later) and the full GNU GPL, version 2.
const std::string& fftwLicenseText();

// The copyright and the modified BSD licence of the reference BLAS and LAPACK.
const std::string& lapackLicenseText();

// The full GNU General Public License, version 3 (the programs' own licence).
const std::string& gplVersion3Text();

}  // namespace auxiliary
