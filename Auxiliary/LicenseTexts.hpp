#pragma once
// The licence texts of the works both programs link, shared by their --licenses texts.
// Each text is kept once, as a file of the repository (the root LICENSE, and licenses/), and
// compiled in at build time (cmake/EmbedTexts.cmake); a text has no line feed at either end.

#include <string_view>

namespace auxiliary {

// FFTW's copyright and its grant of the GNU GPL, version 2 or later (licenses/FFTW.txt).
std::string_view fftwNoticeText();

// The full GNU General Public License, version 2 (licenses/GPL-2.0.txt).
std::string_view gplVersion2Text();

// The copyright and the modified BSD licence of the reference BLAS and LAPACK (licenses/LAPACK.txt).
std::string_view lapackLicenseText();

// The full GNU General Public License, version 3, the programs' own licence (LICENSE).
std::string_view gplVersion3Text();

}  // namespace auxiliary
