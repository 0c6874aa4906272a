/*
 * Tests the MatrixLA wrappers: the constructors, the arithmetic operators, column joins, blocks
 * and element reads. Each result is compared with the row-major values that toArray gives. Results
 * with mismatched shapes become error objects that have a 0 x 0 shape. Malformed arguments throw
 * once ScopedThrowingPreconditions is in force.
 */
#include "Zolvec/Ext/MatrixLA.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Precondition.hpp"

namespace {

using namespace zolvec;
using Rows = std::vector<std::vector<double>>;
using Values = std::vector<double>;

// Shared check: a success status, the given shape, and the elements in row-major order.
void expectMatrix(const la_object_t& a, std::int64_t r, std::int64_t c, const Values& values) {
  EXPECT_EQ(platform::la_status(a), platform::LaStatus::success);
  EXPECT_EQ(rows(a), r);
  EXPECT_EQ(cols(a), c);
  EXPECT_EQ(toArray(a), values);
}

// A shared 3 x 3 matrix with distinct elements, so a swapped row and column index in block or
// element shows.
const la_object_t m3 = objectFromArray({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});

TEST(MatrixLA, ConstructorsGiveTheirShapesRowMajor) {
  expectMatrix(objectFromArray({{1, 2, 3}, {4, 5, 6}}), 2, 3, {1, 2, 3, 4, 5, 6});
  expectMatrix(la_vector_column_from_double_array(Values{1, 2, 3}), 3, 1, {1, 2, 3});
  expectMatrix(la_vector_row_from_double_array(Values{1, 2, 3}), 1, 3, {1, 2, 3});
  // The flat array is read row by row: 3 rows of 2 give {1,2},{3,4},{5,6}.
  expectMatrix(la_matrix_from_double_array(Values{1, 2, 3, 4, 5, 6}, 3, 2), 3, 2, {1, 2, 3, 4, 5, 6});
  // With no shape given the constant is 1 x 1, as are the zero, ones and eye defaults below.
  expectMatrix(la_constant_matrix(2.5), 1, 1, {2.5});
  expectMatrix(la_constant_matrix(2.5, 2, 3), 2, 3, Values(6, 2.5));
  expectMatrix(la_zero_matrix(), 1, 1, {0});
  expectMatrix(la_ones_matrix(), 1, 1, {1});
  expectMatrix(la_ones_matrix(1, 2), 1, 2, {1, 1});
  expectMatrix(eye(), 1, 1, {1});
  expectMatrix(eye(2), 2, 2, {1, 0, 0, 1});
  // No rows: the column count falls back to 1.
  expectMatrix(objectFromArray({}), 0, 1, {});
  // An empty row vector keeps its one row and has 0 columns, unlike the 0 x 1 shape above.
  expectMatrix(la_vector_row_from_double_array(Values{}), 1, 0, {});
}

TEST(MatrixLA, Operators) {
  const la_object_t m = objectFromArray({{1, 2}, {3, 4}});
  expectMatrix(m + m, 2, 2, {2, 4, 6, 8});
  expectMatrix(m - m, 2, 2, {0, 0, 0, 0});
  // A true matrix product: 1*1 + 2*3 = 7 and 3*2 + 4*4 = 22.
  expectMatrix(m * m, 2, 2, {7, 10, 15, 22});
  // A scalar is added to every element, not only to the diagonal.
  expectMatrix(m + 1.0, 2, 2, {2, 3, 4, 5});
  expectMatrix(m - 1.0, 2, 2, {0, 1, 2, 3});
  expectMatrix(m * 3.0, 2, 2, {3, 6, 9, 12});
  EXPECT_EQ(toArray(m / 2.0), toArray(m * 0.5));
  // Division is a product with the reciprocal: a zero divisor makes infinities.
  const Values byZero = toArray(objectFromArray({{1, -2}}) / 0.0);
  EXPECT_EQ(byZero,
            (Values{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}));
  // The power operator is repeated matrix multiplication, not an element-wise power.
  expectMatrix(m ^ 2, 2, 2, toArray(m * m));
  expectMatrix(m ^ 3, 2, 2, toArray(m * m * m));
  // 2 x 2 times 2 x 1: 1*5 + 2*6 = 17 and 3*5 + 4*6 = 39.
  expectMatrix(m * objectFromArray({{5}, {6}}), 2, 1, {17, 39});
}

TEST(MatrixLA, ShapeErrorsBecomeEmptyArrays) {
  const la_object_t m = objectFromArray({{1, 2}, {3, 4}});
  const la_object_t v = objectFromArray({{1, 2, 3}});
  // Each case fails on shape: 2 x 2 plus 1 x 3; an inner size of 2 against 1; rows 0 to 3 of a
  // 2-row matrix.
  for (const la_object_t& bad : {m + v, m * v, block(m, {0, 3}, {0, 1})}) {
    EXPECT_NE(platform::la_status(bad), platform::LaStatus::success);
    EXPECT_EQ(rows(bad), 0);
    EXPECT_EQ(cols(bad), 0);
    EXPECT_TRUE(toArray(bad).empty());
  }
}

TEST(MatrixLA, AppendAndPrependColumns) {
  const la_object_t m = objectFromArray({{1, 2}, {3, 4}});
  const la_object_t v = objectFromArray({{5}, {6}});
  expectMatrix(appendColumnsFrom(m, v), 2, 3, {1, 2, 5, 3, 4, 6});
  expectMatrix(prependColumnsFrom(m, v), 2, 3, {5, 1, 2, 6, 3, 4});
  EXPECT_EQ(toArray(prependColumnsFrom(m, v)), toArray(appendColumnsFrom(v, m)));
  // Appending a 2 x 0 matrix leaves m unchanged.
  expectMatrix(appendColumnsFrom(m, objectFromArray({{}, {}})), 2, 2, {1, 2, 3, 4});
  // An error operand comes out as it went in.
  const la_object_t bad = m * v * v;
  EXPECT_EQ(platform::la_status(appendColumnsFrom(m, bad)), platform::la_status(bad));
}

TEST(MatrixLA, BlockAndElement) {
  // Ranges are half-open {begin, end}: rows 0 and 1, columns 1 and 2.
  expectMatrix(block(m3, {0, 2}, {1, 3}), 2, 2, {2, 3, 5, 6});
  // An empty row range is a valid 0 x 3 block, not an error.
  expectMatrix(block(m3, {1, 1}, {0, 3}), 0, 3, {});
  EXPECT_EQ(element(m3, 1, 2), 6.0);
  EXPECT_EQ(element(m3, 0, 0), 1.0);
  EXPECT_EQ(element(m3, 2, 2), 9.0);
  struct Case {
    std::int64_t row, column;
  };
  // Indices past either end, or negative ones, give nullopt rather than stopping.
  for (const Case c : {Case{3, 0}, Case{0, 3}, Case{-1, 0}, Case{0, -1}}) {
    EXPECT_EQ(element(m3, c.row, c.column), std::nullopt) << c.row << ", " << c.column;
  }
  EXPECT_EQ(element(m3 * objectFromArray({{1}}), 0, 0), std::nullopt);  // an error object has no elements
}

TEST(MatrixLA, ViolatedPreconditionsStop) {
  // Precondition failures throw only while the guard lives, which lets EXPECT_THROW see them.
  platform::ScopedThrowingPreconditions guard;
  const la_object_t m = objectFromArray({{1, 2}, {3, 4}});
  // Powers below 2 are refused.
  EXPECT_THROW(m ^ 1, platform::PreconditionFailure);
  EXPECT_THROW(m ^ 0, platform::PreconditionFailure);
  // The platform would read past the end of a short array.
  EXPECT_THROW(la_matrix_from_double_array(Values{1, 2, 3}, 2, 2), platform::PreconditionFailure);
  EXPECT_THROW(la_matrix_from_double_array(Values{}, -1, 0), platform::PreconditionFailure);
  EXPECT_THROW(objectFromArray({{1, 2}, {3}}), platform::PreconditionFailure);
  EXPECT_THROW(objectFromArray({{1}, {2, 3}}), platform::PreconditionFailure);
  EXPECT_THROW(la_zero_matrix(-1, 2), platform::PreconditionFailure);
  // int64 max times 2 columns cannot be counted.
  EXPECT_THROW(la_ones_matrix(std::numeric_limits<std::int64_t>::max(), 2), platform::PreconditionFailure);
  EXPECT_THROW(eye(-1), platform::PreconditionFailure);
  // A row-count mismatch in a join is a precondition failure, not an error object.
  EXPECT_THROW(appendColumnsFrom(m, objectFromArray({{5}})), platform::PreconditionFailure);
  // A range whose begin lies past its end is refused.
  EXPECT_THROW(block(m, {1, 0}, {0, 1}), platform::PreconditionFailure);
  EXPECT_THROW(block(m, {std::numeric_limits<std::int64_t>::min(), 1}, {0, 1}),
               platform::PreconditionFailure);
}

}  // namespace
