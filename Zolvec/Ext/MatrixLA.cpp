/*
 * Wraps the platform's matrix objects in operators and helpers that take signed 64-bit sizes.
 * Sizes cross to and from the platform count type only through checks that stop the process on
 * negative or overflowing values. Matrices are built from row-major buffers, where each row's
 * stride equals its column count, and toArray reads them back the same way. Column concatenation
 * works by transposing, appending rows and transposing back.
 */
#include "Zolvec/Ext/MatrixLA.hpp"

#include <limits>

#include "Platform/Precondition.hpp"

namespace zolvec {

namespace {

// A negative count stops the process instead of wrapping to a huge unsigned count.
platform::LaCount toCount(std::int64_t n) {
  ZV_PRECONDITION(n >= 0);
  return static_cast<platform::LaCount>(n);
}

std::int64_t fromCount(platform::LaCount n) {
  ZV_PRECONDITION(n <= static_cast<platform::LaCount>(std::numeric_limits<std::int64_t>::max()));
  return static_cast<std::int64_t>(n);
}

// The product must neither overflow nor be negative: for example, -2 times 3 stops the process.
std::int64_t checkedProduct(std::int64_t a, std::int64_t b) {
  std::int64_t p = 0;
  ZV_PRECONDITION(!__builtin_mul_overflow(a, b, &p) && p >= 0);
  return p;
}

// The buffer goes through la_matrix_from_double_array, which checks its length against rows times
// columns.
la_object_t filledMatrix(double value, std::int64_t rows, std::int64_t columns) {
  ZV_PRECONDITION(rows >= 0 && columns >= 0);
  const std::vector<double> values(static_cast<std::size_t>(checkedProduct(rows, columns)), value);
  return la_matrix_from_double_array(values, rows, columns);
}

}  // namespace

la_object_t operator+(const la_object_t& a, const la_object_t& b) { return platform::la_sum(a, b); }
la_object_t operator-(const la_object_t& a, const la_object_t& b) { return platform::la_difference(a, b); }
la_object_t operator*(const la_object_t& a, const la_object_t& b) {
  return platform::la_matrix_product(a, b);
}

la_object_t operator+(const la_object_t& a, double scalar) {
  return platform::la_sum(a, platform::la_splat_from_double(scalar));
}

la_object_t operator-(const la_object_t& a, double scalar) {
  return platform::la_difference(a, platform::la_splat_from_double(scalar));
}

la_object_t operator*(const la_object_t& a, double scalar) {
  return platform::la_elementwise_product(a, platform::la_splat_from_double(scalar));
}

// The divisor is turned into its reciprocal, so a zero divisor gives infinities, and a result can
// differ in the last bit from a true division.
la_object_t operator/(const la_object_t& a, double divisor) {
  return platform::la_elementwise_product(a, platform::la_splat_from_double(1.0 / divisor));
}

// The power is built by n - 1 products from the left: for n = 3, this is (a * a) * a.
la_object_t operator^(const la_object_t& a, std::int64_t n) {
  ZV_PRECONDITION(n >= 2);
  la_object_t result = platform::la_matrix_product(a, a);
  for (std::int64_t i = 0; i < n - 2; ++i) result = platform::la_matrix_product(result, a);
  return result;
}

la_object_t la_matrix_from_double_array(std::span<const double> array, std::int64_t rows,
                                        std::int64_t columns) {
  const platform::LaCount r = toCount(rows);
  const platform::LaCount c = toCount(columns);
  // The platform reads rows * columns values: a shorter array must not reach it.
  ZV_PRECONDITION(static_cast<std::uint64_t>(checkedProduct(rows, columns)) <= array.size());
  return platform::la_matrix_from_double_buffer(array.data(), r, c, c);
}

// A column of n values is n rows of one value each, with a row stride of 1.
la_object_t la_vector_column_from_double_array(std::span<const double> array) {
  return platform::la_matrix_from_double_buffer(array.data(), array.size(), 1, 1);
}

la_object_t la_vector_row_from_double_array(std::span<const double> array) {
  return platform::la_matrix_from_double_buffer(array.data(), 1, array.size(), array.size());
}

la_object_t la_constant_matrix(double value, std::int64_t rows, std::int64_t columns) {
  return filledMatrix(value, rows, columns);
}

la_object_t la_zero_matrix(std::int64_t rows, std::int64_t columns) {
  return filledMatrix(0.0, rows, columns);
}

la_object_t la_ones_matrix(std::int64_t rows, std::int64_t columns) {
  return filledMatrix(1.0, rows, columns);
}

// The first row fixes the width. An empty list gives a 0 x 1 matrix.
la_object_t objectFromArray(const std::vector<std::vector<double>>& rows) {
  const std::size_t columns = rows.empty() ? 1 : rows.front().size();
  std::vector<double> joined;
  joined.reserve(rows.size() * columns);
  for (const std::vector<double>& row : rows) {
    // A row of another length would shift every later row, or leave the buffer short.
    ZV_PRECONDITION(row.size() == columns);
    joined.insert(joined.end(), row.begin(), row.end());
  }
  return platform::la_matrix_from_double_buffer(joined.data(), rows.size(), columns, columns);
}

la_object_t eye(std::int64_t dimension) { return platform::la_identity_matrix(toCount(dimension)); }

std::int64_t rows(const la_object_t& a) { return fromCount(platform::la_matrix_rows(a)); }
std::int64_t cols(const la_object_t& a) { return fromCount(platform::la_matrix_cols(a)); }

std::vector<double> toArray(const la_object_t& a) {
  const std::int64_t r = rows(a);
  const std::int64_t c = cols(a);
  std::vector<double> out(static_cast<std::size_t>(checkedProduct(r, c)), 0.0);
  // An error object or a splat has no shape: nothing is written and the array stays empty.
  (void)platform::la_matrix_to_double_buffer(out.data(), static_cast<platform::LaCount>(c), a);
  return out;
}

// An operand that is in error is returned unchanged, with self checked first. For example, self
// [1; 2] and other [3; 4] transpose to rows [1, 2] and [3, 4]. Joined as a 2 x 2 matrix and
// transposed, they give [[1, 3], [2, 4]].
la_object_t appendColumnsFrom(const la_object_t& self, const la_object_t& other) {
  if (platform::la_status(self) != platform::LaStatus::success) return self;
  if (platform::la_status(other) != platform::LaStatus::success) return other;
  const std::int64_t r = rows(self);
  // With other heights the joined columns would not fill the rows they are read as.
  ZV_PRECONDITION(rows(other) == r);
  std::int64_t columns = 0;
  ZV_PRECONDITION(!__builtin_add_overflow(cols(self), cols(other), &columns));
  std::vector<double> joined = toArray(platform::la_transpose(self));
  const std::vector<double> tail = toArray(platform::la_transpose(other));
  joined.insert(joined.end(), tail.begin(), tail.end());
  const la_object_t byColumns =
      platform::la_matrix_from_double_buffer(joined.data(), toCount(columns), toCount(r), toCount(r));
  return platform::la_transpose(byColumns);
}

la_object_t prependColumnsFrom(const la_object_t& self, const la_object_t& other) {
  return appendColumnsFrom(other, self);
}

// Upper bounds are exclusive: a row range from 1 to 3 takes rows 1 and 2. A reversed range gives a
// negative count, which toCount stops.
la_object_t block(const la_object_t& a, IndexRange rowRange, IndexRange columnRange) {
  std::int64_t rowCount = 0;
  std::int64_t columnCount = 0;
  ZV_PRECONDITION(!__builtin_sub_overflow(rowRange.upperBound, rowRange.lowerBound, &rowCount));
  ZV_PRECONDITION(!__builtin_sub_overflow(columnRange.upperBound, columnRange.lowerBound, &columnCount));
  return platform::la_matrix_slice(a, rowRange.lowerBound, columnRange.lowerBound, 1, 1, toCount(rowCount),
                                   toCount(columnCount));
}

// Indices are checked against the shape first. A read that returns nothing is also reported as
// absent.
std::optional<double> element(const la_object_t& a, std::int64_t row, std::int64_t column) {
  if (row < 0 || column < 0 || row >= rows(a) || column >= cols(a)) return std::nullopt;
  const std::vector<double> one = toArray(platform::la_matrix_slice(a, row, column, 1, 1, 1, 1));
  if (one.empty()) return std::nullopt;
  return one.front();
}

}  // namespace zolvec
