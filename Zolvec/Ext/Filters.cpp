#include <cmath>
#include <cstddef>
#include <limits>

#include "Platform/Biquad.hpp"
#include "Platform/Precondition.hpp"
#include "Zolvec/Ext/SignalProcessing.hpp"

namespace zolvec {

std::vector<double> bandpassTaper(std::int64_t freqcount, const bandpassWindow& windowType) {
  ZV_PRECONDITION(freqcount >= 0);
  const std::int64_t n = freqcount;
  std::vector<double> taper(static_cast<std::size_t>(n), 1.0);

  if (const auto* gaussian = std::get_if<bandpassWindow::Gaussian>(&windowType.value)) {
    if (n == 0) return taper;
    const double h = static_cast<double>(n) * 0.5;
    for (std::int64_t i = 0; i < n; ++i) {
      const double x = (static_cast<double>(i + 1) - (0.5 + h)) * gaussian->alpha / h;
      taper[i] = std::exp(-0.5 * x * x);
    }
  } else if (const auto* tukey = std::get_if<bandpassWindow::Tukey>(&windowType.value)) {
    const double c = static_cast<double>(n) * tukey->p;
    const double halfRamp = c * 0.5;
    // Each ramp may cover the whole taper (p up to 2), never more.
    ZV_PRECONDITION(std::isfinite(halfRamp) && halfRamp >= 0.0 && halfRamp <= static_cast<double>(n));
    const auto e = static_cast<std::int64_t>(halfRamp);
    for (std::int64_t i = 1; i <= e; ++i) {
      const double r = (1.0 - std::cos(static_cast<double>(i) * 6.283185307179586 / (c + 1.0))) * 0.5;
      taper[i - 1] = r;
      taper[n - i] = r;
    }
  }
  return taper;
}

BiQuadFilter::BiQuadFilter(BiQuadFilterType filterType, double q, double fc, double peakGainDB)
    : filterType(filterType), q(q), fc(fc), peakGainDB(peakGainDB) {
  const BiQuadCoefficients c = calcBiQuad();
  a0 = c.a0;
  a1 = c.a1;
  a2 = c.a2;
  b1 = c.b1;
  b2 = c.b2;
}

BiQuadCoefficients BiQuadFilter::calcBiQuad() const {
  // tan(pi fc) is infinite at fc = 0.5 and q = 0 divides by zero: outside these
  // ranges the coefficients are not numbers.
  ZV_PRECONDITION(q > 0.0);
  ZV_PRECONDITION(fc > 0.0 && fc < 0.5);
  const double k = std::tan(3.141592653589793 * fc);
  const double v = std::pow(10.0, std::fabs(peakGainDB) / 20.0);
  const double sqrt2 = 1.4142135623730951;
  const double kk = k * k;
  const bool boost = peakGainDB >= 0.0;
  BiQuadCoefficients c{};
  double norm = 0.0;
  switch (filterType) {
    case BiQuadFilterType::LowPass:
      norm = 1.0 / (1.0 + k / q + kk);
      c.a0 = kk * norm;
      c.a1 = 2.0 * c.a0;
      c.a2 = c.a0;
      c.b1 = 2.0 * (kk - 1.0) * norm;
      c.b2 = (1.0 - k / q + kk) * norm;
      break;
    case BiQuadFilterType::HighPass:
      norm = 1.0 / (1.0 + k / q + kk);
      c.a0 = 1.0 * norm;
      c.a1 = -2.0 * c.a0;
      c.a2 = c.a0;
      c.b1 = 2.0 * (kk - 1.0) * norm;
      c.b2 = (1.0 - k / q + kk) * norm;
      break;
    case BiQuadFilterType::BandPass:
      norm = 1.0 / (1.0 + k / q + kk);
      c.a0 = k / q * norm;
      c.a1 = 0.0;
      c.a2 = -c.a0;
      c.b1 = 2.0 * (kk - 1.0) * norm;
      c.b2 = (1.0 - k / q + kk) * norm;
      break;
    case BiQuadFilterType::Notch:
      norm = 1.0 / (1.0 + k / q + kk);
      c.a0 = (1.0 + kk) * norm;
      c.a1 = 2.0 * (kk - 1.0) * norm;
      c.a2 = c.a0;
      c.b1 = c.a1;
      c.b2 = (1.0 - k / q + kk) * norm;
      break;
    case BiQuadFilterType::Peak: {
      const double plain = 1.0 / q * k;
      const double scaled = v / q * k;
      const double up = boost ? scaled : plain;    // numerator's term
      const double down = boost ? plain : scaled;  // denominator's term
      norm = 1.0 / (1.0 + down + kk);
      c.a0 = (1.0 + up + kk) * norm;
      c.a1 = 2.0 * (kk - 1.0) * norm;
      c.a2 = (1.0 - up + kk) * norm;
      c.b1 = c.a1;
      c.b2 = (1.0 - down + kk) * norm;
      break;
    }
    case BiQuadFilterType::LowShelf: {
      const double s = std::sqrt(2.0 * v) * k;
      const double vkk = v * k * k;
      if (boost) {
        norm = 1.0 / (1.0 + sqrt2 * k + kk);
        c.a0 = (1.0 + s + vkk) * norm;
        c.a1 = 2.0 * (vkk - 1.0) * norm;
        c.a2 = (1.0 - s + vkk) * norm;
        c.b1 = 2.0 * (kk - 1.0) * norm;
        c.b2 = (1.0 - sqrt2 * k + kk) * norm;
      } else {
        norm = 1.0 / (1.0 + s + vkk);
        c.a0 = (1.0 + sqrt2 * k + kk) * norm;
        c.a1 = 2.0 * (kk - 1.0) * norm;
        c.a2 = (1.0 - sqrt2 * k + kk) * norm;
        c.b1 = 2.0 * (vkk - 1.0) * norm;
        c.b2 = (1.0 - s + vkk) * norm;
      }
      break;
    }
    case BiQuadFilterType::HighShelf: {
      const double s = std::sqrt(2.0 * v) * k;
      if (boost) {
        norm = 1.0 / (1.0 + sqrt2 * k + kk);
        c.a0 = (v + s + kk) * norm;
        c.a1 = 2.0 * (kk - v) * norm;
        c.a2 = (v - s + kk) * norm;
        c.b1 = 2.0 * (kk - 1.0) * norm;
        c.b2 = (1.0 - sqrt2 * k + kk) * norm;
      } else {
        norm = 1.0 / (v + s + kk);
        c.a0 = (1.0 + sqrt2 * k + kk) * norm;
        c.a1 = 2.0 * (kk - 1.0) * norm;
        c.a2 = (1.0 - sqrt2 * k + kk) * norm;
        c.b1 = 2.0 * (kk - v) * norm;
        c.b2 = (v - s + kk) * norm;
      }
      break;
    }
  }
  return c;
}

std::vector<double> BiQuadFilter::process(const std::vector<double>& input) const {
  const double coefficients[5] = {a0, a1, a2, b1, b2};
  platform::UniqueBiquadSetup setup(platform::createBiquadSetup(coefficients, 1));
  if (!setup) platform::preconditionFailure();
  // Two delay values per section plus two, from rest on every call.
  std::vector<double> delay(4, 0.0);
  std::vector<double> output(input.size(), 0.0);
  platform::biquad(*setup, delay.data(), input.data(), 1, output.data(), 1,
                   static_cast<std::ptrdiff_t>(input.size()));
  return output;
}

std::vector<double> gaussian_filter(const std::vector<double>& /*input*/, double /*frequency*/,
                                    double /*bandwidth*/, bool /*symmetric*/) {
  return {};
}

}  // namespace zolvec
