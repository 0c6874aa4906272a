#pragma once
// Dense row-major matrices of float or double.
//
// - Element (i, j) is grid()[i * columns() + j]; rows() * columns() == grid().size()
//   always holds: every initialiser and setter keeps it, and an index or a length
//   that would break it is a precondition stop.
// - Matrices are values; every operation returns a new matrix.
// - Shape mismatches are precondition stops. A singular matrix has no inverse and
//   no determinant: inv, div and det return an empty optional then. The inverse of
//   the 0 x 0 matrix is the 0 x 0 matrix, and its determinant is 1 (the empty product).
// - C++ has no postfix prime: the transpose is transpose(m). There is no matrix
//   power here; pow(m, p) raises every element to p.
// - Counts handed to BLAS, LAPACK and the elementary functions are 32-bit: larger
//   ones stop the process.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Precondition.hpp"

namespace zolvec {

enum class MatrixAxies { row, column };

// Tags that tell the single-row and single-column initialisers apart.
struct SingleRow {
  explicit SingleRow() = default;
};
struct SingleColumn {
  explicit SingleColumn() = default;
};
inline constexpr SingleRow singleRow{};
inline constexpr SingleColumn singleColumn{};

namespace detail {
// rows * columns, stopping on a negative count or an overflow.
std::int64_t checkedElementCount(std::int64_t rows, std::int64_t columns);
}  // namespace detail

template <class Scalar>
class Matrix {
  static_assert(std::is_floating_point_v<Scalar>);

 public:
  // Yields the rows in order, each a view of `columns` consecutive grid elements.
  class RowIterator {
   public:
    using value_type = std::span<const Scalar>;
    using difference_type = std::ptrdiff_t;

    RowIterator() = default;
    RowIterator(const Scalar* grid, std::int64_t offset, std::int64_t columns)
        : grid_(grid), offset_(offset), columns_(columns) {}
    value_type operator*() const { return value_type(grid_ + offset_, static_cast<std::size_t>(columns_)); }
    RowIterator& operator++() {
      offset_ += columns_;
      return *this;
    }
    RowIterator operator++(int) {
      RowIterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const RowIterator& other) const { return offset_ == other.offset_; }

   private:
    const Scalar* grid_ = nullptr;
    std::int64_t offset_ = 0;
    std::int64_t columns_ = 0;
  };

  Matrix(std::int64_t rows, std::int64_t columns, Scalar repeatedValue)
      : rows_(rows),
        columns_(columns),
        grid_(static_cast<std::size_t>(detail::checkedElementCount(rows, columns)), repeatedValue) {}

  Matrix(std::int64_t rows, std::int64_t columns, std::vector<Scalar> grid)
      : rows_(rows), columns_(columns), grid_(std::move(grid)) {
    ZV_PRECONDITION(detail::checkedElementCount(rows, columns) == static_cast<std::int64_t>(grid_.size()));
  }

  Matrix(SingleRow, std::vector<Scalar> row)
      : rows_(1), columns_(static_cast<std::int64_t>(row.size())), grid_(std::move(row)) {}

  Matrix(SingleColumn, std::vector<Scalar> column)
      : rows_(static_cast<std::int64_t>(column.size())), columns_(1), grid_(std::move(column)) {}

  // From a non-empty collection of equally long collections, each one a row.
  template <std::ranges::forward_range Rows>
  requires std::ranges::forward_range<std::ranges::range_reference_t<Rows>> &&
      std::convertible_to<std::ranges::range_reference_t<std::ranges::range_reference_t<Rows>>, Scalar>
  explicit Matrix(const Rows& rows) : rows_(0), columns_(0) {
    ZV_PRECONDITION(!std::ranges::empty(rows));
    rows_ = static_cast<std::int64_t>(std::ranges::distance(rows));
    columns_ = static_cast<std::int64_t>(std::ranges::distance(*std::ranges::begin(rows)));
    grid_.assign(static_cast<std::size_t>(detail::checkedElementCount(rows_, columns_)), Scalar(0.0));
    auto out = grid_.begin();
    for (const auto& row : rows) {
      ZV_PRECONDITION(static_cast<std::int64_t>(std::ranges::distance(row)) == columns_);
      for (const auto& value : row) *out++ = static_cast<Scalar>(value);
    }
  }

  Matrix(std::initializer_list<std::initializer_list<Scalar>> rows)
      : Matrix(std::vector<std::initializer_list<Scalar>>(rows)) {}

  std::int64_t rows() const { return rows_; }
  std::int64_t columns() const { return columns_; }
  const std::vector<Scalar>& grid() const { return grid_; }

  // Element (row, column); both indices are checked against the shape.
  Scalar& operator()(std::int64_t row, std::int64_t column) { return grid_[elementIndex(row, column)]; }
  const Scalar& operator()(std::int64_t row, std::int64_t column) const {
    return grid_[elementIndex(row, column)];
  }

  std::vector<Scalar> row(std::int64_t row) const;
  // The new row must hold exactly `columns` elements.
  void setRow(std::int64_t row, const std::vector<Scalar>& values);
  std::vector<Scalar> column(std::int64_t column) const;
  // The new column must hold at least `rows` elements; further ones are ignored.
  void setColumn(std::int64_t column, const std::vector<Scalar>& values);

  // One line per row, elements joined by tabs and framed by bracket pieces; empty
  // for a matrix without rows.
  std::string description() const;

  // A matrix without columns yields no rows at all.
  RowIterator begin() const { return RowIterator(grid_.data(), 0, columns_); }
  RowIterator end() const { return RowIterator(grid_.data(), rows_ * columns_, columns_); }

  friend bool operator==(const Matrix&, const Matrix&) = default;

 private:
  std::size_t elementIndex(std::int64_t row, std::int64_t column) const {
    ZV_PRECONDITION(row >= 0 && row < rows_ && column >= 0 && column < columns_);
    return static_cast<std::size_t>(row * columns_ + column);
  }

  std::int64_t rows_;
  std::int64_t columns_;
  std::vector<Scalar> grid_;
};

template <class Scalar>
Matrix(std::int64_t, std::int64_t, std::vector<Scalar>) -> Matrix<Scalar>;

// x + y and x - y, of equal shapes.
template <class T>
Matrix<T> add(const Matrix<T>& x, const Matrix<T>& y);
template <class T>
Matrix<T> sub(const Matrix<T>& x, const Matrix<T>& y);
// alpha * x, and the matrix product x * y (x.columns() == y.rows()).
template <class T>
Matrix<T> mul(std::type_identity_t<T> alpha, const Matrix<T>& x);
template <class T>
Matrix<T> mul(const Matrix<T>& x, const Matrix<T>& y);
// Element-wise product of equal shapes.
template <class T>
Matrix<T> elmul(const Matrix<T>& x, const Matrix<T>& y);
// Inverse of a square matrix; empty when it is singular.
template <class T>
std::optional<Matrix<T>> inv(const Matrix<T>& x);
// x times the inverse of the square y; empty when y is singular.
template <class T>
std::optional<Matrix<T>> div(const Matrix<T>& x, const Matrix<T>& y);
// Every element raised to `power`, and e to the power of every element.
template <class T>
Matrix<T> pow(const Matrix<T>& x, std::type_identity_t<T> power);
template <class T>
Matrix<T> exp(const Matrix<T>& x);
// Sums of each column (a 1 x columns matrix) or of each row (rows x 1).
template <class T>
Matrix<T> sum(const Matrix<T>& x, MatrixAxies axies = MatrixAxies::column);
template <class T>
Matrix<T> transpose(const Matrix<T>& x);
// Determinant of a square matrix (1 for 0 x 0); empty when the factorisation finds it singular.
template <class T>
std::optional<T> det(const Matrix<T>& x);

template <class T>
Matrix<T> operator+(const Matrix<T>& x, const Matrix<T>& y) {
  return add(x, y);
}
template <class T>
Matrix<T> operator-(const Matrix<T>& x, const Matrix<T>& y) {
  return sub(x, y);
}
template <class T>
Matrix<T> operator*(std::type_identity_t<T> alpha, const Matrix<T>& x) {
  return mul<T>(alpha, x);
}
template <class T>
Matrix<T> operator*(const Matrix<T>& x, const Matrix<T>& y) {
  return mul(x, y);
}
template <class T>
std::optional<Matrix<T>> operator/(const Matrix<T>& x, const Matrix<T>& y) {
  return div(x, y);
}
// Every element divided by, or plus, the scalar.
template <class T>
Matrix<T> operator/(const Matrix<T>& x, std::type_identity_t<T> divisor);
template <class T>
Matrix<T> operator+(const Matrix<T>& x, std::type_identity_t<T> addend);

}  // namespace zolvec
