/*
 * Builds the zero-padded copy of a series that conv and xcorr slide their correlation kernel over.
 */
#include "Zolvec/Convolution.hpp"

namespace zolvec::detail {

template <RealElement T>
std::vector<T> zeroExtended(UnsafeMemory<T> x, std::int64_t extension) {
  ZV_PRECONDITION(extension >= 0 && x.count >= 0);
  std::vector<T> extended(static_cast<std::size_t>(x.count + 2 * extension), T(0));
  // The series starts after extension zeros; for example, 3 elements with extension 2 give 7, with
  // the data at places 2 to 4.
  std::copy(x.begin(), x.end(), extended.begin() + extension);
  return extended;
}

template std::vector<float> zeroExtended<float>(UnsafeMemory<float>, std::int64_t);
template std::vector<double> zeroExtended<double>(UnsafeMemory<double>, std::int64_t);

}  // namespace zolvec::detail
