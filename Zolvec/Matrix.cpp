/*
 * Implements a dense matrix kept as one row-major grid of rows times columns elements, with
 * element access, a printable form, and arithmetic that hands the grid to BLAS, LAPACK and the
 * platform's vector kernels. Each operation checks shapes through ZV_PRECONDITION, copies or
 * allocates a fresh grid and wraps it in a new Matrix, so the operands are left as they were.
 * Counts are narrowed to 32-bit integers before they reach BLAS and LAPACK. Inversion and
 * determinants go through an LU factorisation and return an empty optional when it reports
 * failure. The templates are instantiated for float and double at the end.
 */
#include "Zolvec/Matrix.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Blas.hpp"
#include "Platform/ElementFunctions.hpp"
#include "Platform/Lapack.hpp"
#include "Platform/NumberText.hpp"
#include "Platform/VectorKernels.hpp"

namespace zolvec {

namespace detail {

// Rejects negative dimensions and a product that does not fit in 64 bits, so callers can size a
// grid from the result; 0 rows or 0 columns give 0.
std::int64_t checkedElementCount(std::int64_t rows, std::int64_t columns) {
  std::int64_t count = 0;
  ZV_PRECONDITION(rows >= 0 && columns >= 0 && !__builtin_mul_overflow(rows, columns, &count));
  return count;
}

}  // namespace detail

namespace {

// Narrows counts to the 32-bit integers BLAS and LAPACK take; the signed overload defers to
// platform::lapackInt, and the unsigned one stops the process above the largest int32 value.
std::int32_t count32(std::int64_t n) { return platform::lapackInt(n); }
std::int32_t count32(std::size_t n) {
  ZV_PRECONDITION(n <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
  return static_cast<std::int32_t>(n);
}

}  // namespace

template <class Scalar>
std::vector<Scalar> Matrix<Scalar>::row(std::int64_t row) const {
  ZV_PRECONDITION(row >= 0 && row < rows_);
  // Row r starts at r * columns_ in the row-major grid; with 3 columns, row 2 covers elements 6 to
  // 8.
  const auto first = grid_.begin() + row * columns_;
  return std::vector<Scalar>(first, first + columns_);
}

template <class Scalar>
void Matrix<Scalar>::setRow(std::int64_t row, const std::vector<Scalar>& values) {
  ZV_PRECONDITION(row >= 0 && row < rows_);
  ZV_PRECONDITION(static_cast<std::int64_t>(values.size()) == columns_);
  std::copy(values.begin(), values.end(), grid_.begin() + row * columns_);
}

template <class Scalar>
std::vector<Scalar> Matrix<Scalar>::column(std::int64_t column) const {
  ZV_PRECONDITION(column >= 0 && column < columns_);
  std::vector<Scalar> values(static_cast<std::size_t>(rows_));
  // A column's elements lie columns_ apart in the grid, so they are gathered one by one.
  for (std::int64_t i = 0; i < rows_; ++i) values[i] = grid_[i * columns_ + column];
  return values;
}

template <class Scalar>
void Matrix<Scalar>::setColumn(std::int64_t column, const std::vector<Scalar>& values) {
  ZV_PRECONDITION(column >= 0 && column < columns_);
  // values may be longer than the column; only its first rows_ entries are written.
  ZV_PRECONDITION(static_cast<std::int64_t>(values.size()) >= rows_);
  for (std::int64_t i = 0; i < rows_; ++i) grid_[i * columns_ + column] = values[i];
}

template <class Scalar>
std::string Matrix<Scalar>::description() const {
  std::string text;
  for (std::int64_t i = 0; i < rows_; ++i) {
    std::string joined;
    for (std::int64_t j = 0; j < columns_; ++j) {
      if (j > 0) joined += '\t';
      joined += platform::plainNumberText(grid_[i * columns_ + j]);
    }
    // Rows are framed by the pieces of a tall parenthesis: upper hooks on the first row, lower
    // hooks on the last, extensions between; a single row gets plain parentheses, and a matrix
    // with no rows gives an empty string.
    const char* before;
    const char* after;
    if (rows_ == 1) {
      before = "(\t";
      after = "\t)";
    } else if (i == 0) {
      before = "\u239B\t";  // left parenthesis upper hook
      after = "\t\u239E";   // right parenthesis upper hook
    } else if (i == rows_ - 1) {
      before = "\u239D\t";  // left parenthesis lower hook
      after = "\t\u23A0";   // right parenthesis lower hook
    } else {
      before = "\u239C\t";  // left parenthesis extension
      after = "\t\u23A5";   // right square bracket extension
    }
    text += before;
    text += joined;
    text += after;
    text += '\n';
  }
  return text;
}

template <class T>
Matrix<T> add(const Matrix<T>& x, const Matrix<T>& y) {
  ZV_PRECONDITION(x.rows() == y.rows() && x.columns() == y.columns());
  // Starts from a copy of y and adds 1 * x into it, so the result is x + y element by element.
  std::vector<T> result = y.grid();
  platform::axpy<T>(count32(x.grid().size()), T(1), x.grid().data(), 1, result.data(), 1);
  return Matrix<T>(x.rows(), x.columns(), std::move(result));
}

template <class T>
Matrix<T> sub(const Matrix<T>& x, const Matrix<T>& y) {
  ZV_PRECONDITION(x.rows() == y.rows() && x.columns() == y.columns());
  std::vector<T> result = y.grid();
  // axpby forms 1 * x + (-1) * result over the copy of y, which leaves x - y.
  platform::axpby<T>(count32(x.grid().size()), T(1), x.grid().data(), 1, T(-1), result.data(), 1);
  return Matrix<T>(x.rows(), x.columns(), std::move(result));
}

template <class T>
Matrix<T> mul(std::type_identity_t<T> alpha, const Matrix<T>& x) {
  std::vector<T> result = x.grid();
  // Scales a copy of the grid by alpha in place.
  platform::scal<T>(count32(result.size()), alpha, result.data(), 1);
  return Matrix<T>(x.rows(), x.columns(), std::move(result));
}

template <class T>
Matrix<T> mul(const Matrix<T>& x, const Matrix<T>& y) {
  ZV_PRECONDITION(x.columns() == y.rows());
  const std::int32_t m = count32(x.rows());
  const std::int32_t n = count32(y.columns());
  const std::int32_t k = count32(x.columns());
  // The m x n result starts at zero and gemm runs with beta 0, so it holds exactly x times y;
  // checkedElementCount guards the size m * n.
  std::vector<T> result(static_cast<std::size_t>(detail::checkedElementCount(m, n)), T(0));
  platform::gemm<T>(platform::Transpose::no, platform::Transpose::no, m, n, k, T(1), x.grid().data(), k,
                    y.grid().data(), n, T(0), result.data(), n);
  return Matrix<T>(x.rows(), y.columns(), std::move(result));
}

template <class T>
Matrix<T> elmul(const Matrix<T>& x, const Matrix<T>& y) {
  ZV_PRECONDITION(x.rows() == y.rows() && x.columns() == y.columns() && x.grid().size() == y.grid().size());
  // Elementwise product of two grids of the same shape, written into a fresh grid.
  std::vector<T> result(x.grid().size(), T(0));
  platform::vmul<T>(x.grid().data(), 1, y.grid().data(), 1, result.data(), 1,
                    static_cast<std::ptrdiff_t>(result.size()));
  return Matrix<T>(x.rows(), x.columns(), std::move(result));
}

namespace {

template <class T>
std::int32_t getrf(std::int32_t m, std::int32_t n, T* a, std::int32_t lda, std::int32_t* ipiv) {
  // Picks the double or the single precision LAPACK routine; only float and double are
  // instantiated below.
  if constexpr (std::is_same_v<T, double>) {
    return platform::dgetrf(m, n, a, lda, ipiv);
  } else {
    return platform::sgetrf(m, n, a, lda, ipiv);
  }
}

template <class T>
std::int32_t getri(std::int32_t n, T* a, std::int32_t lda, const std::int32_t* ipiv, T* work,
                   std::int32_t lwork) {
  if constexpr (std::is_same_v<T, double>) {
    return platform::dgetri(n, a, lda, ipiv, work, lwork);
  } else {
    return platform::sgetri(n, a, lda, ipiv, work, lwork);
  }
}

}  // namespace

template <class T>
std::optional<Matrix<T>> inv(const Matrix<T>& x) {
  ZV_PRECONDITION(x.rows() == x.columns());
  // The row-major grid reaches the column-major routines as the transpose; the
  // inverse of the transpose, read back row-major, is the inverse.
  const std::int32_t n = count32(x.rows());
  // getri gets a workspace of n * n elements, and count32 stops the process if that count exceeds
  // 32 bits.
  const std::int32_t lwork = count32(detail::checkedElementCount(n, n));
  // An empty square matrix is returned as its own inverse, before any LAPACK call.
  if (n == 0) return x;
  std::vector<T> result = x.grid();
  std::vector<std::int32_t> pivots(static_cast<std::size_t>(n), 0);
  std::vector<T> work(static_cast<std::size_t>(lwork), T(0));
  // A zero pivot leaves LU factors, not an inverse: report it instead.
  if (getrf<T>(n, n, result.data(), n, pivots.data()) != 0) return std::nullopt;
  // getri turns the LU factors and pivots held in result into the inverse in place; a nonzero
  // status also gives an empty result.
  if (getri<T>(n, result.data(), n, pivots.data(), work.data(), lwork) != 0) return std::nullopt;
  return Matrix<T>(x.rows(), x.columns(), std::move(result));
}

template <class T>
std::optional<Matrix<T>> div(const Matrix<T>& x, const Matrix<T>& y) {
  // The right division x / y is x times the inverse of y; a singular y gives an empty result.
  std::optional<Matrix<T>> inverse = inv(y);
  ZV_PRECONDITION(x.columns() == y.rows());
  if (!inverse) return std::nullopt;
  return mul(x, *inverse);
}

template <class T>
Matrix<T> operator/(const Matrix<T>& x, std::type_identity_t<T> divisor) {
  std::vector<T> result(x.grid().size(), T(0));
  platform::vsdiv<T>(x.grid().data(), 1, &divisor, result.data(), 1,
                     static_cast<std::ptrdiff_t>(result.size()));
  return Matrix<T>(x.rows(), x.columns(), std::move(result));
}

template <class T>
Matrix<T> operator+(const Matrix<T>& x, std::type_identity_t<T> addend) {
  std::vector<T> result(x.grid().size(), T(0));
  platform::vsadd<T>(x.grid().data(), 1, &addend, result.data(), 1,
                     static_cast<std::ptrdiff_t>(result.size()));
  return Matrix<T>(x.rows(), x.columns(), std::move(result));
}

template <class T>
Matrix<T> pow(const Matrix<T>& x, std::type_identity_t<T> power) {
  // The element function takes an array of exponents, so the scalar power is repeated once per
  // element.
  const std::vector<T> exponents(x.grid().size(), power);
  std::vector<T> result(x.grid().size(), T(0));
  platform::vpow<T>(result.data(), exponents.data(), x.grid().data(), count32(result.size()));
  return Matrix<T>(x.rows(), x.columns(), std::move(result));
}

template <class T>
Matrix<T> exp(const Matrix<T>& x) {
  std::vector<T> result(x.grid().size(), T(0));
  // Each element is replaced by its exponential in a fresh grid.
  platform::vexp<T>(result.data(), x.grid().data(), count32(result.size()));
  return Matrix<T>(x.rows(), x.columns(), std::move(result));
}

template <class T>
Matrix<T> sum(const Matrix<T>& x, MatrixAxies axies) {
  // The column axis gives a 1 x columns row of column sums, each column copied out first so that
  // sve reads a contiguous run; any other axis gives rows x 1 sums, each over a row's contiguous
  // span.
  if (axies == MatrixAxies::column) {
    std::vector<T> sums(static_cast<std::size_t>(x.columns()), T(0));
    for (std::int64_t j = 0; j < x.columns(); ++j) {
      const std::vector<T> column = x.column(j);
      platform::sve<T>(column.data(), 1, &sums[j], static_cast<std::ptrdiff_t>(column.size()));
    }
    return Matrix<T>(1, x.columns(), std::move(sums));
  }
  std::vector<T> sums(static_cast<std::size_t>(x.rows()), T(0));
  for (std::int64_t i = 0; i < x.rows(); ++i) {
    platform::sve<T>(x.grid().data() + i * x.columns(), 1, &sums[i], x.columns());
  }
  return Matrix<T>(x.rows(), 1, std::move(sums));
}

template <class T>
Matrix<T> transpose(const Matrix<T>& x) {
  std::vector<T> result(x.grid().size(), T(0));
  // The result has the shape columns x rows; element (i, j) of x becomes element (j, i).
  platform::mtrans<T>(x.grid().data(), 1, result.data(), 1, x.columns(), x.rows());
  return Matrix<T>(x.columns(), x.rows(), std::move(result));
}

template <class T>
std::optional<T> det(const Matrix<T>& x) {
  // Only a square matrix has a determinant. That of the 0 x 0 matrix is the empty
  // product, 1; it is answered here, since LAPACK must not see an empty matrix.
  ZV_PRECONDITION(x.rows() == x.columns());
  if (x.rows() == 0) return T(1);
  const std::int32_t rows = count32(x.rows());
  const std::int32_t columns = count32(x.columns());
  // LAPACK reads the row-major copy as the transpose, which has the same determinant, so the
  // product of U's diagonal, with signs from the pivots, is the answer.
  std::vector<T> copy = x.grid();
  std::vector<std::int32_t> pivots(static_cast<std::size_t>(std::min(rows, columns)), 0);
  // A nonzero status from the factorisation gives an empty result rather than a determinant.
  if (getrf<T>(rows, columns, copy.data(), rows, pivots.data()) != 0) return std::nullopt;
  // Example: [[0, 1], [1, 0]] factors with pivots 2, 2 and diagonal 1, 1; the first pivot swaps
  // rows, giving -1, the second does not, so the result is -1.
  T value = 1;
  for (std::size_t i = 0; i < pivots.size(); ++i) {
    // The i-th diagonal element of the factored copy sits at i * (columns + 1).
    const T d = copy[i * static_cast<std::size_t>(columns + 1)];
    // Pivots are 1-based; every row exchange flips the sign.
    value = pivots[i] == static_cast<std::int32_t>(i + 1) ? value * d : -(value * d);
  }
  return value;
}

// Explicitly instantiates the class and every free operation, so the definitions in this file link
// for float and double.
#define ZV_INSTANTIATE_MATRIX(T)                                                \
  template class Matrix<T>;                                                     \
  template Matrix<T> add<T>(const Matrix<T>&, const Matrix<T>&);                \
  template Matrix<T> sub<T>(const Matrix<T>&, const Matrix<T>&);                \
  template Matrix<T> mul<T>(T, const Matrix<T>&);                               \
  template Matrix<T> mul<T>(const Matrix<T>&, const Matrix<T>&);                \
  template Matrix<T> elmul<T>(const Matrix<T>&, const Matrix<T>&);              \
  template std::optional<Matrix<T>> inv<T>(const Matrix<T>&);                   \
  template std::optional<Matrix<T>> div<T>(const Matrix<T>&, const Matrix<T>&); \
  template Matrix<T> operator/<T>(const Matrix<T>&, T);                         \
  template Matrix<T> operator+<T>(const Matrix<T>&, T);                         \
  template Matrix<T> pow<T>(const Matrix<T>&, T);                               \
  template Matrix<T> exp<T>(const Matrix<T>&);                                  \
  template Matrix<T> sum<T>(const Matrix<T>&, MatrixAxies);                     \
  template Matrix<T> transpose<T>(const Matrix<T>&);                            \
  template std::optional<T> det<T>(const Matrix<T>&);

ZV_INSTANTIATE_MATRIX(float)
ZV_INSTANTIATE_MATRIX(double)

}  // namespace zolvec
