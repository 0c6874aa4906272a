#pragma once
// One-dimensional parabolic optimiser of the NAFF engine.
//
// Finds a local extremum of a function of one variable inside [xLower, xUpper]
// in three phases: a direction search from the start point, a walk with a fixed
// step that brackets the extremum, and a refinement that puts the vertex of the
// parabola through the bracket and falls back to bisection.
//
// Conventions:
// - The routine always minimises y = s * function(x), with s = -1 when
//   maximising and +1 otherwise; the value returned with Success is in the
//   caller's sense again.
// - The best point is the first evaluated point with the smallest y: ties keep
//   the earlier one, and a NaN value never replaces a best point.
// - Tests of two points coinciding or of a bracket being too narrow compare
//   absolute differences with the machine epsilon (or the bracket width times
//   it), never relative to x.
// - Every trial point of the direction search and of the walk must be finite
//   and inside the bounds; a NaN point fails the bound test. This is what ends
//   the search on a non-finite start, step or bound instead of walking forever.
// - Failure codes: -1 the start or step is not finite, or a trial point lies
//   within epsilon of the start; -2 a trial point of the direction search is
//   out of bounds; -4 a point of the walk is out of bounds. A failure returns
//   at once and reports no point.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

#include "Platform/Precondition.hpp"

namespace orvane {

struct Success {
  double xBest;
  double yReturn;
};

struct Failure {
  std::int64_t code;
};

using parabolicOptResult = std::variant<Success, Failure>;

namespace detail {

inline constexpr double kOptEps = std::numeric_limits<double>::epsilon();

inline bool insideBounds(double x, double lower, double upper) {
  // Written so that a NaN point, or a NaN bound, fails.
  return std::isfinite(x) && x >= lower && x <= upper;
}

// The larger of two values, NaN when either is NaN, so that a NaN end value
// never satisfies a stop test.
inline double maxOrNaN(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  return a > b ? a : b;
}

struct Point {
  double x;
  double y;
  bool sameBits(const Point& other) const {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(other.x) &&
           std::bit_cast<std::uint64_t>(y) == std::bit_cast<std::uint64_t>(other.y);
  }
};

}  // namespace detail

// maxCycles caps the direction search at 2 * maxCycles trial points and the
// refinement at maxCycles cycles; it must not be negative. The refinement ends
// when the bracket is narrower than dxLimit, or when its larger end value
// exceeds the centre value by less than tolerance (in the minimising sense).
template <typename Function>
parabolicOptResult OneDParabolicOptimization(double xGuess, double dx, double xLower, double xUpper,
                                             Function&& function, std::int64_t maxCycles, double dxLimit,
                                             double tolerance, bool maximize) {
  using detail::kOptEps;
  ZV_PRECONDITION(maxCycles >= 0);

  const double s = maximize ? -1.0 : 1.0;
  double xBest = 0.0;
  double yMin = 0.0;
  auto evaluate = [&](double x) {
    const double y = s * function(x);
    if (y < yMin) {
      xBest = x;
      yMin = y;
    }
    return y;
  };
  auto best = [&]() -> parabolicOptResult { return Success{xBest, s * yMin}; };

  // Phase 1: direction search.
  double x0 = xGuess;
  double y0 = s * function(x0);
  xBest = x0;
  yMin = y0;

  if (!std::isfinite(x0) || !std::isfinite(dx)) return Failure{-1};

  double x1 = 0.0;
  double y1 = 0.0;
  if (maxCycles != 0) {
    x1 = x0 + dx;
    if (std::fabs(x1 - x0) < kOptEps) return Failure{-1};
    if (!detail::insideBounds(x1, xLower, xUpper)) return Failure{-2};
    for (std::int64_t i = 0;; ++i) {
      y1 = evaluate(x1);
      if (y1 < y0) break;
      dx = dx * ((i % 2 == 0) ? -1.0 : -0.5);
      // i == 2 * maxCycles - 1, formed so that a huge maxCycles cannot overflow.
      const bool lastTrial = (i % 2 == 1) && ((i - 1) / 2 == maxCycles - 1);
      if (lastTrial || std::fabs(dx) < kOptEps) break;
      x1 = x0 + dx;
      if (std::fabs(x1 - x0) < kOptEps) return Failure{-1};
      if (!detail::insideBounds(x1, xLower, xUpper)) return Failure{-2};
    }
  }
  if (std::fabs(x1 - x0) < kOptEps) return Failure{-1};

  // Phase 2: walk with the step dx until the function turns.
  double x2 = x1 + dx;
  if (!detail::insideBounds(x2, xLower, xUpper)) return Failure{-4};
  double y2 = 0.0;
  for (;;) {
    y2 = evaluate(x2);
    // A step below epsilon can only creep by single ulps: take the bracket as it is.
    if (y2 > y1 || std::fabs(x1 - x2) < kOptEps || std::fabs(dx) < kOptEps) break;
    const double x3 = x2 + dx;
    if (!detail::insideBounds(x3, xLower, xUpper)) return Failure{-4};
    x0 = x1;
    y0 = y1;
    x1 = x2;
    y1 = y2;
    x2 = x3;
  }

  // Phase 3: refinement of the bracket (left, centre, right).
  if (maxCycles == 0) return best();
  detail::Point left{x0, y0};
  detail::Point right{x2, y2};
  if (x2 < x0) {
    left = {x2, y2};
    right = {x0, y0};
  }
  detail::Point centre{x1, y1};
  double w = right.x - left.x;
  if (w < kOptEps || w < dxLimit || detail::maxOrNaN(left.y, right.y) - centre.y < tolerance) return best();

  for (std::int64_t c = 1;;) {
    const detail::Point before[3] = {left, centre, right};
    bool done = false;

    const double xL = left.x, x1c = centre.x, xR = right.x;
    const double yL = left.y, y1c = centre.y, yR = right.y;
    const double dxL2 = (x1c - xL) * (x1c - xL);
    const double dxR2 = (x1c - xR) * (x1c - xR);
    const double P = (y1c - yR) * dxL2 - (y1c - yL) * dxR2;
    const double Q = (y1c - yR) * (x1c - xL) - (y1c - yL) * (x1c - xR);
    const double xN = x1c - 0.5 * P / Q;
    if (xL < xN && xN < xR && std::fabs(xN - xL) > w * kOptEps && std::fabs(xN - x1c) > w * kOptEps &&
        std::fabs(xN - xR) > w * kOptEps) {
      const double yN = evaluate(xN);
      const detail::Point n{xN, yN};
      if (yN < y1c) {
        centre = n;
        done = true;
      } else if (yL < yR && yN < yR) {
        const bool nFirst = xN < x1c;
        centre = nFirst ? n : centre;
        right = nFirst ? before[1] : n;
        done = true;
      } else if (yL > yR && yN < yL) {
        const bool nFirst = xN < x1c;
        left = nFirst ? n : before[1];
        centre = nFirst ? before[1] : n;
        done = true;
      }
    }

    if (!done) {
      // Bisection, the longer side first (a tie goes left).
      const double dR = std::fabs(x1c - xR);
      const double dL = std::fabs(xL - x1c);
      const bool rightFirst = dR > dL;
      for (int side = 0; side < 2 && !done; ++side) {
        const bool rightSide = (side == 0) == rightFirst;
        const double e = rightSide ? right.x : left.x;
        const double xB = (e + centre.x) * 0.5;
        const double yB = evaluate(xB);
        const detail::Point b{xB, yB};
        const detail::Point mid = centre;
        const bool bFirst = xB < mid.x;
        if (yB < mid.y) {
          centre = b;
          done = true;
        } else if (rightSide && yB < right.y) {
          centre = bFirst ? b : mid;
          right = bFirst ? mid : b;
          done = true;
        } else if (!rightSide && yB < left.y) {
          left = bFirst ? b : mid;
          centre = bFirst ? mid : b;
          done = true;
        }
      }
    }

    // A cycle that changed nothing would repeat itself exactly until maxCycles.
    if (left.sameBits(before[0]) && centre.sameBits(before[1]) && right.sameBits(before[2])) return best();

    if (c == maxCycles) return best();
    w = right.x - left.x;
    if (w < kOptEps || w < dxLimit) return best();
    ++c;
    if (detail::maxOrNaN(left.y, right.y) - centre.y < tolerance) return best();
  }
}

}  // namespace orvane
