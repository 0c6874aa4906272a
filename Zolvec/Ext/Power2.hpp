#pragma once
// Polynomial evaluation (float and double).

#include <vector>

#include "Zolvec/UnsafeMemory.hpp"

namespace zolvec {

// Element i is the polynomial c[0] x^P + c[1] x^(P-1) + ... + c[P] at x = evaluateAt[i]
// (highest power first, P = coefficients.size() - 1), by Horner's rule. No
// coefficients at all stop the process; no points give an empty result.
template <RealElement T>
std::vector<T> polyval(const std::vector<T>& coefficients, const std::vector<T>& evaluateAt);

}  // namespace zolvec
