/*
 * Keeps a private copy of a cascade's coefficients and runs each sample through every section in
 * turn. The caller's delay array carries the state between calls. Neighbouring sections share
 * history slots, so the state is 2 * sections + 2 values rather than four per section.
 */
#include "Platform/Biquad.hpp"

#include <vector>

#include "Platform/Precondition.hpp"

namespace platform {

class BiquadSetup {
 public:
  explicit BiquadSetup(std::vector<double> coefficients) : coefficients_(std::move(coefficients)) {}
  // createBiquadSetup sizes the vector to exactly 5 * sections, so this division leaves no
  // remainder.
  std::ptrdiff_t sections() const { return static_cast<std::ptrdiff_t>(coefficients_.size() / 5); }
  const double* section(std::ptrdiff_t s) const { return coefficients_.data() + 5 * s; }

 private:
  std::vector<double> coefficients_;
};

BiquadSetup* createBiquadSetup(const double* coefficients, std::ptrdiff_t sections) {
  // The coefficients are copied, so the caller's array may be released once this returns.
  if (sections < 1 || coefficients == nullptr) return nullptr;
  return new BiquadSetup(std::vector<double>(coefficients, coefficients + 5 * sections));
}

void destroyBiquadSetup(BiquadSetup* setup) { delete setup; }

std::ptrdiff_t biquadSetupSections(const BiquadSetup& setup) { return setup.sections(); }

void biquad(const BiquadSetup& setup, double* delay, const double* x, std::ptrdiff_t xStride, double* y,
            std::ptrdiff_t yStride, std::ptrdiff_t n) {
  ZV_PRECONDITION(n >= 0);
  // Returning before the pointer check lets an empty run pass null pointers.
  if (n == 0) return;
  ZV_PRECONDITION(delay != nullptr && x != nullptr && y != nullptr);
  const std::ptrdiff_t sections = setup.sections();
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    // x[i] is read before y[i] is written, and each sample touches only its own index, which lets
    // x and y be one array.
    double in = x[i * xStride];
    for (std::ptrdiff_t s = 0; s < sections; ++s) {
      const double* c = setup.section(s);
      // For s = 0 this is the filter's input history; for s > 0 it is section s - 1's output
      // history.
      double* inHistory = delay + 2 * s;
      double* outHistory = delay + 2 * s + 2;
      const double out =
          c[0] * in + c[1] * inHistory[0] + c[2] * inHistory[1] - c[3] * outHistory[0] - c[4] * outHistory[1];
      // The output history of this section doubles as the input history of the next,
      // so it must only move on once the next section has read it.
      inHistory[1] = inHistory[0];
      inHistory[0] = in;
      in = out;
    }
    // No later section shifts the last output history, so it is shifted here. With one section:
    // delay[2] becomes y[n] and delay[3] becomes the old y[n-1].
    double* last = delay + 2 * sections;
    last[1] = last[0];
    last[0] = in;
    y[i * yStride] = in;
  }
}

}  // namespace platform
