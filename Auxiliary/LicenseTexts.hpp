#pragma once
// The licence texts of the works both programs link, shared by their --licenses texts.
// Each text is kept once, as a file of the repository (the root LICENSE, and licenses/), and
// compiled in at build time (cmake/EmbedTexts.cmake); a text has no line feed at either end.

#include <span>
#include <string>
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

// One work a program draws on, as its licence listing shows it.
struct LicensedWork {
  // Its entry in the numbered list at the top: what it is and what for, then its "License:" line;
  // lines after the first are indented by three spaces, and the entry ends with a line feed.
  std::string_view entry;
  // The heading of its section below the list, or empty when it has no section.
  std::string_view heading;
  // The section's text: notices and licence, without a line feed at either end.
  std::string section;
};

// A program's licence listing: the opening line, the numbered list of the works, then for each
// work with a heading its section, under a ruled heading that bears the work's number.
std::string licenseListing(std::string_view opening, std::span<const LicensedWork> works);

// FFTW's section: its notice, then the GNU GPL, version 2.
std::string fftwSection();

// A program's own section: its copyright (the maker's notice), the grant of the GNU GPL,
// version 3 or later, then that licence.
std::string ownGplVersion3Section(std::string_view makersNotice);

}  // namespace auxiliary
