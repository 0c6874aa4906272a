#pragma once
// Series of uniform draws scaled to a given sample mean and standard deviation.

#include <cstdint>
#include <vector>

namespace zolvec {

// n values drawn with a clock-seeded MTRandom (randomDouble, uniform on [0, 1]),
// then shifted and scaled so that their sample mean is `rnormmean` and their
// sample standard deviation (divisor n - 1) is `sd`. The values keep the uniform
// shape of the draws: nothing makes them normally distributed. n = 0 gives an
// empty array; n = 1 gives one NaN (its deviation is 0 / 0); a negative n stops
// the process. Two calls within the same whole second of the clock return the
// same values.
std::vector<double> rnorm(std::int64_t n, double rnormmean = 0.0, double sd = 1.0);

}  // namespace zolvec
