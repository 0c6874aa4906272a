/*
 * Evaluates a polynomial at each given point through the platform's vector polynomial kernel, for
 * float and double.
 */
#include "Zolvec/Ext/Power2.hpp"

#include "Platform/Precondition.hpp"
#include "Platform/VectorKernels.hpp"

namespace zolvec {

template <RealElement T>
std::vector<T> polyval(const std::vector<T>& coefficients, const std::vector<T>& evaluateAt) {
  std::vector<T> r(evaluateAt.size(), T(0));
  ZV_PRECONDITION(!coefficients.empty());
  // The precondition above makes this at least 0; three coefficients give degree 2.
  const auto degree = static_cast<platform::Length>(coefficients.size()) - 1;
  platform::vpoly(coefficients.data(), 1, evaluateAt.data(), 1, r.data(), 1,
                  static_cast<platform::Length>(evaluateAt.size()), degree);
  return r;
}

// Only these two element types are compiled into this file.
template std::vector<float> polyval<float>(const std::vector<float>&, const std::vector<float>&);
template std::vector<double> polyval<double>(const std::vector<double>&, const std::vector<double>&);

}  // namespace zolvec
