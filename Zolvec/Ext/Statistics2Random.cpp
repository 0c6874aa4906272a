/*
 * Draws n uniform values from a fresh MTRandom, then centres them on their sample mean, scales
 * them to unit sample deviation, multiplies by sd and adds rnormmean, each step writing a new
 * array through the platform's vector kernels.
 */
#include "Zolvec/Ext/Statistics2Random.hpp"

#include <cmath>

#include "Platform/Precondition.hpp"
#include "Platform/VectorKernels.hpp"
#include "Zolvec/Ext/MTRandom.hpp"

namespace zolvec {

std::vector<double> rnorm(std::int64_t n, double rnormmean, double sd) {
  MTRandom random;
  ZV_PRECONDITION(n >= 0);
  const auto length = static_cast<platform::Length>(n);

  std::vector<double> u;
  u.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) u.push_back(random.randomDouble());

  double mean = 0.0;
  platform::meanv(u.data(), 1, &mean, length);
  const double negatedMean = -mean;
  std::vector<double> centred(u.size(), 0.0);
  platform::vsadd(u.data(), 1, &negatedMean, centred.data(), 1, length);

  double squares = 0.0;
  platform::svesq(centred.data(), 1, &squares, length);
  // With squares as the sum of squared deviations, squares / (n - 1) is the sample variance; for
  // example, centred values -1, 0, 1 give squares 2, variance 1 and scale 1.
  const double scale = 1.0 / std::sqrt(squares / (static_cast<double>(n) - 1.0));

  // Two products, in this order, so the rounding is that of (c * scale) * sd.
  std::vector<double> standardised(u.size(), 0.0);
  platform::vsmul(centred.data(), 1, &scale, standardised.data(), 1, length);
  std::vector<double> scaled(u.size(), 0.0);
  platform::vsmul(standardised.data(), 1, &sd, scaled.data(), 1, length);

  std::vector<double> result(u.size(), 0.0);
  platform::vsadd(scaled.data(), 1, &rnormmean, result.data(), 1, length);
  return result;
}

}  // namespace zolvec
