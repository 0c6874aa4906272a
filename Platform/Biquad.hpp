#pragma once
// Cascaded second-order recursive filters (biquads) in Direct Form I.
//
// Conventions:
// - A setup holds `sections` sections of five coefficients each, in the order
//   b0, b1, b2, a1, a2 (feed-forward first, then feedback with a1, a2 taken as
//   subtracted: y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2],
//   formed in that order).
// - The delay state is the caller's: 2 * sections + 2 values. Values 0 and 1
//   hold x[n-1] and x[n-2] of the input; values 2s + 2 and 2s + 3 hold y[n-1]
//   and y[n-2] of section s, which are also the input history of section s + 1.
//   A run reads the state before its first sample and leaves the state after its
//   last one, so consecutive runs continue one signal. Zeros start afresh.
// - Strides count elements and may be negative only if the caller's pointers
//   allow it; n = 0 does nothing. Input and output may be the same array.
// - Creation yields nullptr for fewer than one section. Whoever creates a setup
//   destroys it.

#include <cstddef>
#include <memory>

namespace platform {

class BiquadSetup;

BiquadSetup* createBiquadSetup(const double* coefficients, std::ptrdiff_t sections);
void destroyBiquadSetup(BiquadSetup* setup);  // nullptr is ignored

std::ptrdiff_t biquadSetupSections(const BiquadSetup& setup);

void biquad(const BiquadSetup& setup, double* delay, const double* x, std::ptrdiff_t xStride, double* y,
            std::ptrdiff_t yStride, std::ptrdiff_t n);

struct BiquadSetupDeleter {
  void operator()(BiquadSetup* setup) const { destroyBiquadSetup(setup); }
};
using UniqueBiquadSetup = std::unique_ptr<BiquadSetup, BiquadSetupDeleter>;

}  // namespace platform
