#pragma once
// Number fields of an input table: the number-text rule of parseNumberText (Platform/NumberText.hpp),
// with the same answer for every text, made for millions of fields. A field below 64
// characters is never copied to the heap, and the plain decimal forms ([sign] digits
// [. digits] [e [sign] digits]) are converted by std::from_chars, which is locale-free and
// correctly rounded like the C library's conversion. Everything else (hexadecimal floats,
// "inf", "nan", results at or beyond the range of normal doubles) is handed to parseNumberText.
//
//   double x;  if (seriesinput::parseNumberField(field, x)) { ... }
//
// On refusal the output argument is left unchanged.

#include <string_view>

namespace seriesinput {

[[nodiscard]] bool parseNumberField(std::string_view text, double& value);

}  // namespace seriesinput
