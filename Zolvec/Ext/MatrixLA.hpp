#pragma once
// Linear-algebra objects from and to the library's arrays, with infix operators.
//
// Conventions:
// - la_object_t is the platform's immutable, shared matrix object (Platform/LinearAlgebra.hpp):
//   every operation returns a new object and leaves its operands alone; copies are cheap.
// - Every exchange with an array is row-major: element (i, j) at index i * columns + j.
//   The values are copied into the object, so the array may change or go away afterwards.
// - Counts are signed here; a negative count, a product of counts that overflows, or an
//   array shorter than the shape it is read as stops the process (violated preconditions).
// - Shape errors inside an operation (a sum of different shapes, a product whose inner
//   dimensions differ) are not stopped here: the result is an error object, which has
//   0 rows and 0 columns and which toArray() turns into an empty array.
// - The operators live in namespace zolvec: call them from inside it or after
//   `using namespace zolvec;`.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Platform/LinearAlgebra.hpp"

namespace zolvec {

using la_object_t = platform::LaObject;

// Sum, difference and matrix product of two objects.
la_object_t operator+(const la_object_t& a, const la_object_t& b);
la_object_t operator-(const la_object_t& a, const la_object_t& b);
la_object_t operator*(const la_object_t& a, const la_object_t& b);

// Every element with a scalar. Division multiplies by 1.0 / divisor, so a zero divisor
// turns every element into an infinity (or NaN for a zero element).
la_object_t operator+(const la_object_t& a, double scalar);
la_object_t operator-(const la_object_t& a, double scalar);
la_object_t operator*(const la_object_t& a, double scalar);
la_object_t operator/(const la_object_t& a, double divisor);

// The matrix multiplied by itself n times, n >= 2 (fewer stops the process); a is
// expected to be square.
la_object_t operator^(const la_object_t& a, std::int64_t n);

// Constructors.
la_object_t la_matrix_from_double_array(std::span<const double> array, std::int64_t rows,
                                        std::int64_t columns);
la_object_t la_vector_column_from_double_array(std::span<const double> array);  // n x 1
la_object_t la_vector_row_from_double_array(std::span<const double> array);     // 1 x n
la_object_t la_constant_matrix(double value, std::int64_t rows = 1, std::int64_t columns = 1);
la_object_t la_zero_matrix(std::int64_t rows = 1, std::int64_t columns = 1);
la_object_t la_ones_matrix(std::int64_t rows = 1, std::int64_t columns = 1);

// A matrix from its rows. The column count is that of the first row (1 when there is
// none); every row must have that many values, else the process stops.
la_object_t objectFromArray(const std::vector<std::vector<double>>& rows);

// The dimension x dimension identity matrix.
la_object_t eye(std::int64_t dimension = 1);

// Shape (0 x 0 for a splat or an error object).
std::int64_t rows(const la_object_t& a);
std::int64_t cols(const la_object_t& a);

// The matrix row-major; empty for a splat or an error object.
std::vector<double> toArray(const la_object_t& a);

// self's columns followed by other's (appendColumnsFrom), or other's followed by self's
// (prependColumnsFrom). Both must have the same number of rows, else the process stops;
// an error operand is passed on as the result.
la_object_t appendColumnsFrom(const la_object_t& self, const la_object_t& other);
la_object_t prependColumnsFrom(const la_object_t& self, const la_object_t& other);

// A half-open range of indices, lowerBound up to but not including upperBound.
struct IndexRange {
  std::int64_t lowerBound;
  std::int64_t upperBound;
};

// The block of the given rows and columns. A range whose upper bound lies below its
// lower bound stops the process; a block reaching outside the matrix is an error object.
la_object_t block(const la_object_t& a, IndexRange rowRange, IndexRange columnRange);

// Element (row, column), or nothing when the indices lie outside the matrix.
std::optional<double> element(const la_object_t& a, std::int64_t row, std::int64_t column);

}  // namespace zolvec
