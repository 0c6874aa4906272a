/*
 * Provides the texts that orvane prints on request: a listing of the licenses of the works it
 * draws on, and a list of references on the NAFF method. Each function builds its text once in a
 * function-local static and hands out a reference to it, so later calls cost nothing and the
 * reference stays valid until the process ends. auxiliary::licenseListing puts the license listing
 * together from a table of works, one of which embeds the maker's notice defined at the end.
 */
#include "orvane/licenses.hpp"

#include "Auxiliary/LicenseTexts.hpp"

namespace orvane {

// C++ initialises the static once; concurrent first calls wait for that single initialisation
// instead of building the text twice.
const std::string& licenses() {
  // The works are needed only while the listing is made.
  static const std::string text = [] {
    // Each entry holds three texts: a description that ends in a License line and whose
    // continuation lines are indented by three spaces, a short title naming the work and its
    // license, and the longer text for that work.
    const auxiliary::LicensedWork works[] = {
        {"The NAFF method (numerical analysis of fundamental frequencies), implemented here from its\n"
         "   published description: J. Laskar, Icarus 88 (1990) 266; J. Laskar, Physica D 67 (1993) 257.\n"
         "   License: not applicable (a published method; no third-party code is included).\n",
         "The NAFF method",
         "The NAFF method is described in the scientific literature listed by `orvane --references`.\n"
         "No code of any other implementation of the method is included in this program, so no further\n"
         "license applies. Please cite J. Laskar's papers when you publish results obtained with it."},
        {"FFTW 3, the Fastest Fourier Transform in the West, by Matteo Frigo and Steven G. Johnson\n"
         "   (https://www.fftw.org), used for every discrete Fourier transform.\n"
         "   License: GNU General Public License, version 2 or (at your option) any later version.\n",
         "FFTW 3: GNU General Public License, version 2 or later", auxiliary::fftwSection()},
        {"The reference BLAS and LAPACK (https://www.netlib.org/lapack/), used for the linear algebra\n"
         "   of the polynomial fits.\n"
         "   License: modified BSD license.\n",
         "Reference BLAS and LAPACK: modified BSD license", std::string(auxiliary::lapackLicenseText())},
        {"Orvane itself, its numeric library and its command-line frame.\n"
         "   License: GNU General Public License, version 3 or (at your option) any later version.\n",
         "Orvane: GNU General Public License, version 3 or later",
         auxiliary::ownGplVersion3Section(kMakersNotice)},
    };
    return auxiliary::licenseListing("Orvane uses libraries and code from the projects listed below:", works);
  }();
  return text;
}

const std::string& references() {
  // The raw literal with delimiter lic lets the text carry quotes and parentheses unescaped; it
  // ends right after the last reference, with no trailing newline.
  static const std::string text =
      R"lic(Orvane implements the NAFF method (numerical analysis of fundamental frequencies) of J. Laskar:
the strongest line of the windowed spectrum is refined by maximising the projection of the series on
a complex exponential, its amplitude and phase are taken by projection, the line is subtracted and
the search repeats on the residual.

Related implementations elsewhere:
  - NAFFlib, a C library with Python bindings
  - PyNAFF, an implementation in Python
  - J. Laskar's frequency-analysis codes

References:
  1. J. Laskar, "The chaotic motion of the solar system: A numerical estimate of the size of the
     chaotic zones", Icarus 88 (1990) 266.
  2. J. Laskar, C. Froeschle, A. Celletti, "The measure of chaos by the numerical analysis of the
     fundamental frequencies. Application to the standard mapping", Physica D 56 (1992) 253.
  3. J. Laskar, "Frequency analysis for multi-dimensional systems. Global dynamics and diffusion",
     Physica D 67 (1993) 257.
  4. J. Laskar, "Frequency map analysis and quasi periodic decompositions" (2003),
     arXiv:math/0305364.
  5. Y. Papaphilippou, "Detecting chaos in particle accelerators through the frequency map
     analysis method", Chaos 24 (2014) 024412.
  6. D. Robin, C. Steier, J. Laskar, L. Nadolski, "Global dynamics of the Advanced Light Source
     revealed through experimental frequency map analysis", Phys. Rev. Lett. 85 (2000) 558.
  7. R. Bartolini, A. Bazzani, M. Giovannozzi, W. Scandale, E. Todesco, "Tune evaluation in
     simulations and experiments", Particle Accelerators 52 (1996) 147.
  8. H. S. Dumas, J. Laskar, "Global dynamics and long-time stability in Hamiltonian systems via
     numerical frequency analysis", Phys. Rev. Lett. 70 (1993) 2975.
  9. J. Laskar, "Frequency analysis of a dynamical system", Celest. Mech. Dyn. Astron. 56 (1993) 191.)lic";
  return text;
}

// This is a pointer to a string literal, so it is constant-initialised: licenses() sees its value
// even when called during another translation unit's dynamic initialisation, although the
// definition comes after that function here.
const char* const kMakersNotice = "(c) 2024 the Orvane developers";

}  // namespace orvane
