#include "Zolvec/Ext/SignalProcessing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "Platform/Dft.hpp"
#include "Platform/Precondition.hpp"

namespace {

constexpr double kPi = std::numbers::pi;

// Analytic signal by a plain O(n^2) DFT: one-sided spectrum (X[0], 2 X[k], X[n/2],
// zeros) of the series extended to even length, transformed back and cut again.
std::pair<std::vector<double>, std::vector<double>> naiveAnalytic(const std::vector<double>& x) {
  std::vector<double> e(x);
  if (e.size() % 2 == 1) e.push_back(0.0);
  const std::size_t m = e.size();
  std::vector<double> xr(m, 0.0), xi(m, 0.0);
  for (std::size_t k = 0; k <= m / 2; ++k) {
    for (std::size_t j = 0; j < m; ++j) {
      const double a = -2.0 * kPi * static_cast<double>((j * k) % m) / static_cast<double>(m);
      xr[k] += e[j] * std::cos(a);
      xi[k] += e[j] * std::sin(a);
    }
    const double weight = (k == 0 || k == m / 2) ? 1.0 : 2.0;
    xr[k] *= weight;
    xi[k] *= weight;
  }
  std::vector<double> re(m, 0.0), im(m, 0.0);
  for (std::size_t j = 0; j < m; ++j) {
    for (std::size_t k = 0; k <= m / 2; ++k) {
      const double a = 2.0 * kPi * static_cast<double>((j * k) % m) / static_cast<double>(m);
      re[j] += xr[k] * std::cos(a) - xi[k] * std::sin(a);
      im[j] += xr[k] * std::sin(a) + xi[k] * std::cos(a);
    }
    re[j] /= static_cast<double>(m);
    im[j] /= static_cast<double>(m);
  }
  re.resize(x.size());
  im.resize(x.size());
  return {re, im};
}

TEST(Hilbert, MatchesPlainDftReferenceOverLengths) {
  // Lengths around the edges: 1 and 2, odd (an appended zero), even non-power-of-two.
  for (std::size_t n : {1u, 2u, 3u, 7u, 15u, 16u, 17u, 100u}) {
    SCOPED_TRACE(::testing::Message() << "n = " << n);
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) {
      x[j] = std::sin(0.37 * static_cast<double>(j * j) + 1.0) + 0.2 * static_cast<double>(j % 5) - 0.3;
    }
    const auto [re, im] = zolvec::hilbert(x);
    const auto [wantRe, wantIm] = naiveAnalytic(x);
    ASSERT_EQ(re.size(), n);
    ASSERT_EQ(im.size(), n);
    for (std::size_t j = 0; j < n; ++j) {
      EXPECT_NEAR(re[j], wantRe[j], 1e-12) << "sample " << j;
      EXPECT_NEAR(im[j], wantIm[j], 1e-12) << "sample " << j;
      EXPECT_NEAR(re[j], x[j], 1e-12) << "real part reproduces the input";
    }
  }
}

TEST(Hilbert, CosineGivesSineAndConstantGivesZero) {
  std::vector<double> cosine(16), constant(16, 2.5);
  for (int j = 0; j < 16; ++j) cosine[j] = std::cos(2.0 * kPi * 3.0 * j / 16.0);
  const auto [re, im] = zolvec::hilbert(cosine);
  for (int j = 0; j < 16; ++j) {
    EXPECT_NEAR(re[j], cosine[j], 1e-14);
    EXPECT_NEAR(im[j], std::sin(2.0 * kPi * 3.0 * j / 16.0), 1e-14);
  }
  const auto [cre, cim] = zolvec::hilbert(constant);
  for (int j = 0; j < 16; ++j) {
    EXPECT_NEAR(cre[j], 2.5, 1e-14);
    EXPECT_NEAR(cim[j], 0.0, 1e-14);
  }
}

TEST(Hilbert, OddLengthIsTheEvenOneWithAZeroAppended) {
  std::vector<double> x15(15);
  for (int j = 0; j < 15; ++j) x15[j] = std::cos(0.9 * j) * (1.0 + 0.1 * j);
  std::vector<double> x16(x15);
  x16.push_back(0.0);
  const auto [re15, im15] = zolvec::hilbert(x15);
  const auto [re16, im16] = zolvec::hilbert(x16);
  ASSERT_EQ(re15.size(), 15u);
  for (int j = 0; j < 15; ++j) {
    EXPECT_EQ(re15[j], re16[j]);
    EXPECT_EQ(im15[j], im16[j]);
  }
}

TEST(Hilbert, StopsWhenNoSetupCanBeMadeOrInputIsEmpty) {
  platform::ScopedThrowingPreconditions guard;
  platform::setDftRefusalHook([](platform::DftKind, std::ptrdiff_t length) { return length == 8; });
  try {
    zolvec::hilbert(std::vector<double>(7, 1.0));
    ADD_FAILURE() << "hilbert returned without a setup";
  } catch (const platform::PreconditionFailure& e) {
    EXPECT_STREQ(e.what(), "setup of FFT failed");
  }
  platform::setDftRefusalHook({});
  EXPECT_THROW(zolvec::hilbert({}), platform::PreconditionFailure);
}

TEST(Unwrap, TurnCountingTable) {
  const double twoPi = 6.283185307179586;
  struct Case {
    const char* why;
    std::vector<double> in, out;
  };
  const Case cases[] = {
      {"steps below pi stay", {0, 3, 6}, {0, 3, 6}},
      {"-6 is one turn down", {3, -3}, {3, -3 + twoPi}},
      {"+6 is one turn up", {-3, 3}, {-3, 3 - twoPi}},
      {"+pi is kept", {0, kPi}, {0, kPi}},
      {"-pi becomes +pi", {0, -kPi}, {0, kPi}},
      {"turns add up along the series", {0, 6, 12, 18}, {0, 6 - twoPi, 12 - 2 * twoPi, 18 - 3 * twoPi}},
      // Beyond one turn: positive halves round down, a negative step with a small
      // fractional part rounds down too (q = -1.3 counts as -2 turns).
      {"q = 1.5 counts 1 turn", {0, 1.5 * twoPi}, {0, 1.5 * twoPi - twoPi}},
      {"q = -1.3 counts -2 turns", {0, -1.3 * twoPi}, {0, -1.3 * twoPi + 2 * twoPi}},
      {"q = -1.5 counts -2 turns", {0, -1.5 * twoPi}, {0, -1.5 * twoPi + 2 * twoPi}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<double> got = zolvec::unwrap(c.in);
    ASSERT_EQ(got.size(), c.out.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.out[i]) << "element " << i;
  }
}

// Long series are unwrapped in blocks on several threads; the running count of turns must come
// out as the one running sum over the whole series gives it, bit for bit.
TEST(Unwrap, LongSeriesGiveTheBitsOfOneRunningSum) {
  auto oneRunningSum = [](const std::vector<double>& x) {
    const double twoPi = 6.283185307179586;
    std::vector<double> out{x[0]};
    double running = 0.0;
    for (std::size_t i = 1; i < x.size(); ++i) {
      const double d = x[i] - x[i - 1];
      const double q = d / twoPi;
      const double t = std::fabs(std::fmod(q, 1.0)) <= 0.5 ? std::floor(q) : q;
      running += std::fabs(d) < kPi ? 0.0 : std::round(t);
      out.push_back(x[i] - twoPi * running);
    }
    return out;
  };
  auto bits = [](const std::vector<double>& v) {
    std::vector<std::uint64_t> out(v.size());
    if (!v.empty()) std::memcpy(out.data(), v.data(), v.size() * sizeof(double));
    return out;
  };
  // Phases as an arc tangent gives them, turning one way and then the other, with steps of
  // exactly -pi and +pi; then the same with steps of many turns, a step no sum can hold exactly,
  // and a step that is no number (both left to the one running sum).
  const std::size_t n = 300001;
  std::vector<double> phases(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double turning = i < n / 2 ? 0.7 * static_cast<double>(i) : -0.9 * static_cast<double>(i);
    phases[i] = std::atan2(std::sin(turning), std::cos(turning));
  }
  phases[1000] = 0.0;
  phases[1001] = -kPi;
  phases[1002] = 0.0;
  std::vector<double> wide = phases;
  for (std::size_t i = 0; i < n; i += 997) wide[i] = 1e6 * static_cast<double>(i % 13);
  std::vector<double> huge = phases;
  huge[200000] = 1e300;
  std::vector<double> notANumber = phases;
  notANumber[150000] = std::nan("");
  for (const auto* x : {&phases, &wide, &huge, &notANumber}) {
    EXPECT_EQ(bits(zolvec::unwrap(*x)), bits(oneRunningSum(*x)));
  }
}

TEST(Unwrap, FewerThanTwoValuesStop) {
  platform::ScopedThrowingPreconditions guard;
  EXPECT_THROW(zolvec::unwrap({1.0}), platform::PreconditionFailure);
}

}  // namespace
