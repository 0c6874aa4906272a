#include "kestrin/Auxiliary/licenses.hpp"

#include "Auxiliary/LicenseTexts.hpp"

namespace kestrinapp {

namespace {

const std::string kRule(100, '=');

std::string block(const std::string& title, const std::string& body) {
  return kRule + "\n" + title + "\n" + kRule + "\n\n" + body;
}

}  // namespace

const char* const kMakersNotice = "(c) 2024 the kestrin developers";

const std::string& licenses() {
  static const std::string text =
      "kestrin uses libraries, algorithms and code from the works listed below:\n"
      "\n"
      "1) FFTW 3, the Fastest Fourier Transform in the West, by Matteo Frigo and Steven G. Johnson\n"
      "   (https://www.fftw.org), used for every discrete Fourier transform.\n"
      "   License: GNU General Public License, version 2 or (at your option) any later version.\n"
      "2) The reference BLAS and LAPACK (https://www.netlib.org/lapack/), used for the linear algebra\n"
      "   of the polynomial detrending.\n"
      "   License: modified BSD license.\n"
      "3) The Taner bandpass filter and the envelope attributes, implemented here from their published\n"
      "   description: M. T. Taner, \"Attributes Revisited\", Technical Publication, Rock Solid Images,\n"
      "   Houston, Texas (2003), http://www.rocksolidimages.com.\n"
      "   License: not applicable (a published method; no third-party code is included).\n"
      "4) kestrin itself, its numeric library and its command-line frame\n"
      "   (https://www.gnu.org/licenses/gpl-3.0.html).\n"
      "   License: GNU General Public License, version 3 or (at your option) any later version.\n"
      "\n" +
      block("1) FFTW 3: GNU General Public License, version 2 or later", (std::string(auxiliary::fftwNoticeText()) + "\n\n" + std::string(auxiliary::gplVersion2Text()))) +
      "\n\n" + block("2) Reference BLAS and LAPACK: modified BSD license", std::string(auxiliary::lapackLicenseText())) +
      "\n\n" +
      block("4) kestrin: GNU General Public License, version 3 or later",
            std::string("Copyright (c) 2024 the kestrin developers\n"
                        "\n"
                        "This program is free software: you can redistribute it and/or modify it under the "
                        "terms of the\n"
                        "GNU General Public License as published by the Free Software Foundation, either "
                        "version 3 of the\n"
                        "License, or (at your option) any later version.\n"
                        "\n") +
                std::string(auxiliary::gplVersion3Text()));
  return text;
}

const std::string& references() {
  static const std::string text =
      "kestrin implements the Taner bandpass filter, applied in the frequency domain, and the envelope "
      "attributes.\n"
      "M. T. Taner, \"Attributes Revisited\", Technical Publication, Rock Solid Images, Houston, Texas "
      "(2003), "
      "http://www.rocksolidimages.com";
  return text;
}

}  // namespace kestrinapp
