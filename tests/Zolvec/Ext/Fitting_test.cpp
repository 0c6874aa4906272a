/*
 * Checks zolvec's polynomial fitting and detrending: polyfit returns least-squares coefficients
 * with the highest power first, detrend returns the residual series together with those
 * coefficients, and detrendSeries and polyfit must give exactly the same doubles as the matching
 * parts of detrend. Each fit runs either against the sample index 0..n-1 or against given
 * abscissae. Fits that cannot be made come back as std::nullopt, while arguments outside the
 * preconditions stop the program, which the last test turns into exceptions. One test rebuilds the
 * normal equations through an explicit design matrix and demands bit-identical coefficients from
 * the sample-by-sample sums.
 */
#include "Zolvec/Ext/Fitting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Precondition.hpp"
#include "Zolvec/Ext/MatrixLA.hpp"

namespace {

using zolvec::canFitPolynomial;
using zolvec::detrend;
using zolvec::detrendComplex;
using zolvec::detrendSeries;
using zolvec::detrendWithCoefficients;
using zolvec::FitRefusal;
using zolvec::indexFitRefusal;
using zolvec::polyfit;
using Values = std::vector<double>;

// An absolute bound, which suits the values here: they run from about 0.2 to 19.
constexpr double kTolerance = 1e-13;
// A degree of this size leaves degree + 1 outside int64, which the tests use to reach that edge.
constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ASSERT_EQ in a void helper returns only from the helper, so on a size mismatch the element
// checks are skipped but the calling test goes on.
void expectNear(const Values& got, const Values& want, double tolerance = kTolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

TEST(Fitting, DetrendAgainstTheSampleIndex) {
  struct Case {
    const char* why;
    Values y;
    std::int64_t degree;
    Values detrended;
    Values coefficients;
  };
  // Zigzag worked through: the index mean is 1.5 and the value mean is 0.5, so the slope is (0.75
  // - 0.25 - 0.25 + 0.75) / 5 = 0.2 and the intercept is 0.5 - 0.2 * 1.5 = 0.2; the residuals are
  // 0 - 0.2, 1 - 0.4, 0 - 0.6 and 1 - 0.8. For the parabola, 3x^2 - 4x + 3 gives 3, 2, 7 and 18 at
  // x = 0..3.
  const Case kCases[] = {
      {"a straight line leaves nothing", {1, 2, 3, 4}, 1, {0, 0, 0, 0}, {1, 1}},
      {"degree 0 removes the mean", {2, 4, 6}, 0, {-2, 0, 2}, {4}},
      {"the least-squares line of a zigzag", {0, 1, 0, 1}, 1, {-0.2, 0.6, -0.6, 0.2}, {0.2, 0.2}},
      {"a parabola, highest power first", {3, 2, 7, 18}, 2, {0, 0, 0, 0}, {3, -4, 3}},
      {"exactly as many points as coefficients", {7, 5}, 1, {0, 0}, {-2, 7}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    const std::optional<zolvec::Detrended> d = detrend(c.y, c.degree);
    ASSERT_TRUE(d.has_value());
    expectNear(d->detrended, c.detrended);
    expectNear(d->coefficients, c.coefficients);
    const std::optional<Values> series = detrendSeries(c.y, c.degree);
    ASSERT_TRUE(series.has_value());
    // EXPECT_EQ and not EXPECT_NEAR: the three entry points must give identical doubles, not
    // merely close ones.
    EXPECT_EQ(*series, d->detrended);
    const std::optional<Values> fitted = polyfit(c.y, c.degree);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_EQ(*fitted, d->coefficients);
  }
  // The default degree is 1.
  EXPECT_EQ(detrend(Values{0, 1, 0, 1})->coefficients, detrend(Values{0, 1, 0, 1}, 1)->coefficients);
  EXPECT_EQ(*detrendSeries(Values{0, 1, 0, 1}), detrend(Values{0, 1, 0, 1})->detrended);
}

TEST(Fitting, FitAndDetrendAgainstGivenAbscissae) {
  // y = x^2, so highest power first gives {1, 0, 0}.
  const std::optional<Values> square = polyfit(Values{0, 1, 2, 3}, Values{0, 1, 4, 9}, 2);
  ASSERT_TRUE(square.has_value());
  expectNear(*square, {1, 0, 0});

  // Abscissae that are not the sample index, in no particular order.
  const Values x = {6, 0, 4, 2};
  const Values y = {19, 1, 13.5, 7};
  // Called without a degree, detrend uses 1, which is why it is compared with polyfit(x, y, 1).
  const std::optional<zolvec::Detrended> d = detrend(x, y);
  ASSERT_TRUE(d.has_value());
  // The line through the three exact points plus a residual of 0.5 at x = 4.
  const std::optional<Values> coefficients = polyfit(x, y, 1);
  ASSERT_TRUE(coefficients.has_value());
  EXPECT_EQ(d->coefficients, *coefficients);
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The residual is checked against the fitted line itself, so the order of the abscissae does
    // not matter.
    EXPECT_NEAR(d->detrended[i], y[i] - (d->coefficients[0] * x[i] + d->coefficients[1]), kTolerance);
  }
  EXPECT_EQ(*detrendSeries(x, y), d->detrended);
}

TEST(Fitting, DetrendWithGivenCoefficients) {
  // The coefficients are applied at the sample index, highest power first: {5} takes 5 from each
  // value, and {1, 0, 0} takes i^2, giving 1 - 0, 1 - 1 and 1 - 4.
  expectNear(detrendWithCoefficients(Values{5, 5, 5}, Values{5}), {0, 0, 0});
  expectNear(detrendWithCoefficients(Values{1, 1, 1}, Values{1, 0, 0}), {1, 0, -3});
  // An empty series gives an empty result whatever the coefficients.
  EXPECT_TRUE(detrendWithCoefficients(Values{}, Values{2}).empty());
}

TEST(Fitting, ComplexDetrendingFitsTheAmplitudeAndKeepsThePhase) {
  // Constant amplitude 2 at four phases: nothing is left, and both fits are [2].
  const double pi = std::acos(-1.0);
  Values re, im;
  for (int k = 0; k < 4; ++k) {
    // The phases are 0.3 plus quarter turns, so every point has magnitude 2 and a degree-0 fit of
    // the magnitude is exactly 2.
    re.push_back(2 * std::cos(0.3 + k * pi / 2));
    im.push_back(2 * std::sin(0.3 + k * pi / 2));
  }
  std::optional<zolvec::ComplexDetrended> d = detrendComplex(re, im, 0);
  ASSERT_TRUE(d.has_value());
  expectNear(d->series.real, {0, 0, 0, 0});
  expectNear(d->series.imag, {0, 0, 0, 0});
  expectNear(d->realCoefficients, {2});
  expectNear(d->imagCoefficients, {2});

  // Amplitudes 1, 3, 1, 3 about their mean 2 become -1, 1, -1, 1 at the same phases.
  const Values phase = {0.0, pi / 2, 0.5, -2.0};
  const Values amplitude = {1, 3, 1, 3};
  re.clear();
  im.clear();
  for (int k = 0; k < 4; ++k) {
    re.push_back(amplitude[k] * std::cos(phase[k]));
    im.push_back(amplitude[k] * std::sin(phase[k]));
  }
  d = detrendComplex(re, im, 0);
  ASSERT_TRUE(d.has_value());
  const Values left = {-1, 1, -1, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(d->series.real[k], left[k] * std::cos(phase[k]), kTolerance) << k;
    EXPECT_NEAR(d->series.imag[k], left[k] * std::sin(phase[k]), kTolerance) << k;
  }
  expectNear(d->realCoefficients, {2});
  // Both coefficient vectors hold the same amplitude fit, so they compare exactly equal.
  EXPECT_EQ(d->realCoefficients, d->imagCoefficients);
}

TEST(Fitting, FitsThatCannotBeMadeAreReported) {
  // Against the index, the largest abscissa is 999.
  Values thousand(1000);
  for (std::size_t i = 0; i < thousand.size(); ++i) thousand[i] = std::sin(0.01 * static_cast<double>(i));
  struct Case {
    const char* why;
    Values y;
    std::int64_t degree;
  };
  // Degree 60 keeps each power of 999 finite, but the normal equations need powers up to 2 * 60 =
  // 120, and 999^120 is about 1e360. At degree 103 the power itself, about 9e308, is already
  // beyond the largest double, about 1.8e308.
  const Case kCases[] = {
      {"an empty series has no mean", {}, 0},
      {"one point has no slope", {3}, 1},
      {"three points have no cubic", {1, 2, 3}, 3},
      {"a degree far beyond the points is refused before anything is made", thousand, 1000000000},
      {"sums of powers of 999 beyond the double range", thousand, 60},
      {"powers of 999 beyond the double range", thousand, 103},
      {"a NaN in the series", {1, kNaN, 3}, 1},
      {"an infinity in the series", {1, 2, std::numeric_limits<double>::infinity()}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(polyfit(c.y, c.degree), std::nullopt);
    EXPECT_EQ(detrend(c.y, c.degree), std::nullopt);
    EXPECT_EQ(detrendSeries(c.y, c.degree), std::nullopt);
    // A zero imaginary part makes each complex case refuse exactly as the real one does.
    EXPECT_EQ(detrendComplex(c.y, Values(c.y.size(), 0.0), c.degree), std::nullopt);
  }
}

TEST(Fitting, FitsAgainstTooFewDistinctAbscissaeAreReported) {
  struct Case {
    const char* why;
    Values x;
    Values y;
    std::int64_t degree;
  };
  const Case kCases[] = {
      // Rounding keeps this normal matrix from being exactly singular: only the count of
      // distinct abscissae shows that the fit has no meaning.
      {"one abscissa repeated", {0.3, 0.3, 0.3}, {1, 2, 3}, 1},
      {"two distinct abscissae for a parabola", {1, 2, 1, 2, 2}, {1, 2, 3, 4, 5}, 2},
      {"non-finite abscissae do not count", {1, kNaN, std::numeric_limits<double>::infinity()}, {1, 2, 3}, 1},
      {"lengths that differ", {0, 1, 2}, {1, 2}, 1},
      {"no points", {}, {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(polyfit(c.x, c.y, c.degree), std::nullopt);
    // detrend with mismatched lengths is a precondition failure rather than a refusal, as the last
    // test shows, so only polyfit is tried on that case.
    if (c.x.size() == c.y.size()) {
      EXPECT_EQ(detrend(c.x, c.y, c.degree), std::nullopt);
      EXPECT_EQ(detrendSeries(c.x, c.y, c.degree), std::nullopt);
    }
  }
  // Repeated abscissae are fine while enough distinct ones remain.
  const std::optional<Values> line = polyfit(Values{0, 0, 1, 1}, Values{1, 1, 3, 3}, 1);
  ASSERT_TRUE(line.has_value());
  expectNear(*line, {2, 1});
}

TEST(Fitting, CanFitPolynomialNeedsDegreePlusOnePoints) {
  struct Case {
    std::ptrdiff_t points;
    std::int64_t degree;
    bool can;
  };
  // The last case works where ptrdiff_t is 64 bits wide: degree + 1 is then exactly kMaxInt64, no
  // more than the point count.
  const Case kCases[] = {
      {0, 0, false},
      {1, 0, true},
      {1, 1, false},
      {2, 1, true},
      {1000, 1000000000, false},
      {5, -1, false},         // no negative degrees
      {5, kMaxInt64, false},  // degree + 1 does not exist
      {-1, 0, false},
      {std::numeric_limits<std::ptrdiff_t>::max(), kMaxInt64 - 1, true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(canFitPolynomial(c.points, c.degree), c.can) << c.points << " points, degree " << c.degree;
  }
}

// The normal equations formed through the design matrix and matrix products, as the fit was
// once made: row r of the design holds x^r, each row x times the one before.
std::optional<Values> fitThroughDesignMatrix(const Values& x, const Values& y, std::int64_t degree) {
  using namespace zolvec;
  // degree + 1 rows of length n; row 0 is all ones.
  std::vector<Values> rows(static_cast<std::size_t>(degree) + 1);
  rows[0].assign(x.size(), 1.0);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    rows[r].resize(x.size());
    for (std::size_t l = 0; l < x.size(); ++l) rows[r][l] = x[l] * rows[r - 1][l];
  }
  const la_object_t design = objectFromArray(rows);
  const la_object_t column = la_vector_column_from_double_array(y);
  // design times its transpose is the (degree + 1) square normal matrix and design times y is its
  // right side; any result of another length is taken as no fit.
  Values c = toArray(platform::la_solve(design * platform::la_transpose(design), design * column));
  if (c.size() != rows.size()) return std::nullopt;
  // The solution comes out lowest power first, so it is reversed to match polyfit.
  std::reverse(c.begin(), c.end());
  return c;
}

TEST(Fitting, SumsSampleBySampleKeepTheBitsOfTheMatrixProducts) {
  // The fit no longer holds the (degree + 1) x n design matrix; its coefficients must still be
  // the very doubles that the matrix products give.
  struct Case {
    const char* why;
    std::size_t n;
    std::int64_t degree;
    bool indexAbscissae;
  };
  const Case kCases[] = {
      {"a line through many points", 5000, 1, true},  {"a cubic", 1000, 3, true},
      {"a high degree on few points", 40, 12, true},  {"as many points as coefficients", 9, 8, true},
      {"given abscissae around zero", 300, 5, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    Values x(c.n), y(c.n);
    for (std::size_t i = 0; i < c.n; ++i) {
      const double t = static_cast<double>(i);
      // Given abscissae straddle zero, from -41.5 at t = 0 to about 69.1 at t = 299, with a small
      // sine jitter so that they are not evenly spaced.
      x[i] = c.indexAbscissae ? t : 0.37 * t - 41.5 + 1e-3 * std::sin(t);
      y[i] = 2.5 + 0.01 * t + std::sin(0.3 * t) + 0.2 * std::cos(1.7 * t);
    }
    // Both signed zeros appear among the samples.
    y[1] = 0.0;
    y[2] = -0.0;
    const std::optional<Values> want = fitThroughDesignMatrix(x, y, c.degree);
    ASSERT_TRUE(want.has_value());
    const std::optional<Values> got = c.indexAbscissae ? polyfit(y, c.degree) : polyfit(x, y, c.degree);
    ASSERT_TRUE(got.has_value());
    // Exact equality: a single differing bit fails the case.
    EXPECT_EQ(*got, *want);
  }
}

TEST(Fitting, IndexFitsWhosePowersOverflowAreRefusedBeforeAnyWork) {
  struct Case {
    std::ptrdiff_t points;
    std::int64_t degree;
    FitRefusal refusal;
  };
  // 999^102 is about 9e305 and 999^103 about 9e308, past the double range. With a million points
  // the largest abscissa is 999999: its 51st power is about 1e306, and its 52nd about 1e312.
  const Case kCases[] = {
      {0, 0, FitRefusal::tooFewPoints},
      {3, 3, FitRefusal::tooFewPoints},
      {5, -1, FitRefusal::tooFewPoints},
      {5, kMaxInt64, FitRefusal::tooFewPoints},
      {1, 0, FitRefusal::none},
      {2, 1, FitRefusal::none},
      {1000, 102, FitRefusal::none},  // 999^102 is about 1e306
      {1000, 103, FitRefusal::powersOverflow},
      {1000000, 51, FitRefusal::none},
      {1000000, 52, FitRefusal::powersOverflow},
      {1000000, 500, FitRefusal::powersOverflow},
      {std::numeric_limits<std::ptrdiff_t>::max(), kMaxInt64 - 1, FitRefusal::powersOverflow},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(indexFitRefusal(c.points, c.degree), c.refusal) << c.points << " points, degree " << c.degree;
  }
  // A million points at degree 100: refused at once, without the gigabytes of a design matrix.
  const Values million(1000000, 1.0);
  EXPECT_EQ(polyfit(million, 100), std::nullopt);
  EXPECT_EQ(detrend(million, 100), std::nullopt);
}

TEST(Fitting, ViolatedPreconditionsStop) {
  // The guard turns precondition failures into PreconditionFailure exceptions for the rest of the
  // test.
  platform::ScopedThrowingPreconditions guard;
  const Values y = {1, 2, 3};
  // Negative degrees and degrees whose degree + 1 overflows are precondition failures, while too
  // few points only give nullopt. The other cases here are mismatched lengths and an empty
  // coefficient list.
  EXPECT_THROW(detrend(y, -1), platform::PreconditionFailure);
  EXPECT_THROW(detrendSeries(y, kMaxInt64), platform::PreconditionFailure);
  EXPECT_THROW(polyfit(y, -1), platform::PreconditionFailure);
  EXPECT_THROW(polyfit(y, y, kMaxInt64), platform::PreconditionFailure);
  EXPECT_THROW(detrend(Values{1, 2}, y), platform::PreconditionFailure);
  EXPECT_THROW(detrendWithCoefficients(y, Values{}), platform::PreconditionFailure);
  EXPECT_THROW(detrendComplex(y, Values{1, 2}), platform::PreconditionFailure);
  EXPECT_THROW(detrendComplex(y, y, -2), platform::PreconditionFailure);
}

}  // namespace
