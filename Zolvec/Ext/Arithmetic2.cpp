/*
 * Defines the contiguous helpers that the header declares. Each one makes a zero-filled result
 * sized by its first argument and passes whole arrays at stride 1 to one platform vector kernel.
 * amp first puts the real and imaginary arrays into the platform's split-complex struct, which
 * SplitOf picks per element type. The definitions stay in this file and are instantiated
 * explicitly for float and double at its end.
 */
#include "Zolvec/Ext/Arithmetic2.hpp"

#include "Platform/Complex.hpp"
#include "Platform/Precondition.hpp"
#include "Platform/VectorKernels.hpp"

namespace zolvec {
namespace {

template <class T>
platform::Length length(const std::vector<T>& x) {
  return static_cast<platform::Length>(x.size());
}

template <class T>
std::vector<T> zerosLike(const std::vector<T>& x) {
  return std::vector<T>(x.size(), T(0));
}

// Maps an element type to the platform's split-complex struct; only float and double have one.
template <class T>
struct SplitOf;
template <>
struct SplitOf<double> {
  using type = platform::SplitDoubleComplex;
};
template <>
struct SplitOf<float> {
  using type = platform::SplitFloatComplex;
};

}  // namespace

template <RealElement T>
std::vector<T> vsadd(const std::vector<T>& x, std::type_identity_t<T> c) {
  std::vector<T> r = zerosLike(x);
  // The kernel reads the scalar through a pointer, so c is passed by address.
  platform::vsadd(x.data(), 1, &c, r.data(), 1, length(x));
  return r;
}

template <RealElement T>
std::vector<T> vsmul(const std::vector<T>& x, std::type_identity_t<T> c) {
  std::vector<T> r = zerosLike(x);
  platform::vsmul(x.data(), 1, &c, r.data(), 1, length(x));
  return r;
}

template <RealElement T>
T svesq(const std::vector<T>& x) {
  T s = 0;
  platform::svesq(x.data(), 1, &s, length(x));
  return s;
}

template <RealElement T>
std::vector<T> sqr(const std::vector<T>& x) {
  std::vector<T> r = zerosLike(x);
  platform::vsq(x.data(), 1, r.data(), 1, length(x));
  return r;
}

template <RealElement T>
std::vector<T> amp(const std::vector<T>& real, const std::vector<T>& imag) {
  // imag is read over real's length; for example, real of 4 with imag of 5 reads imag's first 4.
  ZV_PRECONDITION(imag.size() >= real.size());
  std::vector<T> r = zerosLike(real);
  // The kernel only reads through the split pointers.
  const typename SplitOf<T>::type split{const_cast<T*>(real.data()), const_cast<T*>(imag.data())};
  platform::zvabs(&split, 1, r.data(), 1, length(real));
  return r;
}

template <RealElement T>
std::vector<T> submul(const std::vector<T>& a, const std::vector<T>& b, const std::vector<T>& c) {
  ZV_PRECONDITION(b.size() >= a.size() && c.size() >= a.size());
  std::vector<T> r = zerosLike(a);
  // Forms (a - b) * c per element; for example, 5, 2 and 3 give 9.
  platform::vsbm(a.data(), 1, b.data(), 1, c.data(), 1, r.data(), 1, length(a));
  return r;
}

// Instantiates every helper for one element type.
#define ZV_INSTANTIATE(T)                                                           \
  template std::vector<T> vsadd<T>(const std::vector<T>&, std::type_identity_t<T>); \
  template std::vector<T> vsmul<T>(const std::vector<T>&, std::type_identity_t<T>); \
  template T svesq<T>(const std::vector<T>&);                                       \
  template std::vector<T> sqr<T>(const std::vector<T>&);                            \
  template std::vector<T> amp<T>(const std::vector<T>&, const std::vector<T>&);     \
  template std::vector<T> submul<T>(const std::vector<T>&, const std::vector<T>&, const std::vector<T>&);

ZV_INSTANTIATE(float)
ZV_INSTANTIATE(double)
#undef ZV_INSTANTIATE

}  // namespace zolvec
