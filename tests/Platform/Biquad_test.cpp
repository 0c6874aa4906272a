/*
 * Checks the cascaded biquad filter against a direct evaluation of each section's difference
 * equation, y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, with five coefficients per section. Each
 * test makes a setup from the coefficient array and a section count, then runs it over a zeroed
 * delay buffer: four doubles for one section, six for two. The tests cover exact agreement, state
 * carried across calls, chained sections, strides and refusing zero sections.
 */
#include "Platform/Biquad.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Direct evaluation of one section's difference equation, for comparison.
std::vector<double> directFormOne(const double c[5], const std::vector<double>& x) {
  std::vector<double> y(x.size());
  // Zero history matches the zeroed delay buffers the tests pass in.
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    y[i] = c[0] * x[i] + c[1] * x1 + c[2] * x2 - c[3] * y1 - c[4] * y2;
    // The history shifts only after y[i] is computed, and x2 takes the old x1 before x1 takes
    // x[i].
    x2 = x1;
    x1 = x[i];
    y2 = y1;
    y1 = y[i];
  }
  return y;
}

TEST(Biquad, OneSectionFollowsTheDifferenceEquation) {
  const double c[5] = {0.2, 0.3, -0.1, -0.5, 0.25};
  platform::UniqueBiquadSetup setup(platform::createBiquadSetup(c, 1));
  ASSERT_NE(setup, nullptr);
  const std::vector<double> x = {1, 0, 0, 2, -1, 3, 0.5, 0, 0, 0};
  std::vector<double> delay(4, 0.0), y(x.size());
  platform::biquad(*setup, delay.data(), x.data(), 1, y.data(), 1, static_cast<std::ptrdiff_t>(x.size()));
  // Exact equality: the filter must round like this order of operations.
  EXPECT_EQ(y, directFormOne(c, x));
  // Impulse: b0 first, then b1 - a1 b0.
  EXPECT_EQ(y[0], 0.2);
  // y[1] = b1 x[0] - a1 y[0] = 0.3 - (-0.5)(0.2) = 0.4.
  EXPECT_EQ(y[1], 0.3 - (-0.5) * 0.2);
  // The state holds the last inputs and outputs in the documented slots.
  EXPECT_EQ(delay[0], x[9]);
  EXPECT_EQ(delay[1], x[8]);
  EXPECT_EQ(delay[2], y[9]);
  EXPECT_EQ(delay[3], y[8]);
}

TEST(Biquad, StateCarriesOverBetweenRunsAndSectionsChain) {
  const double c[10] = {0.2, 0.3, -0.1, -0.5, 0.25, 1.0, -1.0, 0.5, 0.1, -0.2};
  platform::UniqueBiquadSetup setup(platform::createBiquadSetup(c, 2));
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(platform::biquadSetupSections(*setup), 2);
  const std::vector<double> x = {1, -2, 0.5, 4, 0, -1, 2, 3};
  // The second section's coefficients (c + 5) filter the first section's output.
  const std::vector<double> expected = directFormOne(c + 5, directFormOne(c, x));

  std::vector<double> delay(6, 0.0), whole(x.size());
  platform::biquad(*setup, delay.data(), x.data(), 1, whole.data(), 1, 8);
  EXPECT_EQ(whole, expected);

  // Two runs of half the signal over one state give the same output.
  std::vector<double> state(6, 0.0), pieces(x.size());
  // A 3 + 5 split: the shared state must carry the history across the break.
  platform::biquad(*setup, state.data(), x.data(), 1, pieces.data(), 1, 3);
  platform::biquad(*setup, state.data(), x.data() + 3, 1, pieces.data() + 3, 1, 5);
  EXPECT_EQ(pieces, expected);
}

TEST(Biquad, StridesAndRefusal) {
  const double c[5] = {1.0, 0.5, 0.0, 0.0, 0.0};
  platform::UniqueBiquadSetup setup(platform::createBiquadSetup(c, 1));
  const std::vector<double> x = {1, 99, 2, 99, 3};
  std::vector<double> y(6, -7.0), delay(4, 0.0);
  // Stride 2 reads 1, 2, 3 and writes y[0], y[2], y[4], so the odd slots keep -7. With b0 = 1 and
  // b1 = 0.5: 1, 2 + 0.5, 3 + 1.
  platform::biquad(*setup, delay.data(), x.data(), 2, y.data(), 2, 3);
  EXPECT_EQ(y, (std::vector<double>{1.0, -7.0, 2.5, -7.0, 4.0, -7.0}));
  // Zero sections gives a null setup.
  EXPECT_EQ(platform::createBiquadSetup(c, 0), nullptr);
}

}  // namespace
