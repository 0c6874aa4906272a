/*
 * Tests the platform linear-algebra object API. Matrices are built from and read back to row-major
 * buffers with a row stride, and splats stand for a single value widened to a matrix's shape.
 * Objects are values: operations return new objects, and copies share values that never change.
 * Failures are error objects, not exceptions. An error object has a status, reports a 0 x 0 shape
 * and passes through later operations. Reading an error object back returns its status and leaves
 * the buffer untouched.
 */
#include "Platform/LinearAlgebra.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using platform::LaCount;
using platform::LaObject;
using platform::LaStatus;

// Packs rows tightly, so the row stride equals the column count.
LaObject matrix(const std::vector<double>& values, LaCount rows, LaCount columns) {
  return platform::la_matrix_from_double_buffer(values.data(), rows, columns, columns);
}

// The object's values row-major, or an empty vector (and a test failure) when it is no
// matrix.
std::vector<double> values(const LaObject& o) {
  // For an error object, rows and columns are both 0, so `out` is empty.
  std::vector<double> out(platform::la_matrix_rows(o) * platform::la_matrix_cols(o));
  EXPECT_EQ(platform::la_matrix_to_double_buffer(out.data(), platform::la_matrix_cols(o), o),
            LaStatus::success);
  return out;
}

void expectShape(const LaObject& o, LaCount rows, LaCount columns) {
  EXPECT_EQ(platform::la_status(o), LaStatus::success);
  EXPECT_EQ(platform::la_matrix_rows(o), rows);
  EXPECT_EQ(platform::la_matrix_cols(o), columns);
}

TEST(LinearAlgebra, BuffersAreReadAndWrittenRowMajorWithTheirRowStride) {
  // Two rows of three values in a buffer whose rows are four apart; the fourth is padding.
  const std::vector<double> buffer = {1, 2, 3, -9, 4, 5, 6, -9};
  // A row stride of 4 makes the reader skip the -9 padding after each row of three.
  const LaObject m = platform::la_matrix_from_double_buffer(buffer.data(), 2, 3, 4);
  expectShape(m, 2, 3);
  EXPECT_EQ(values(m), (std::vector<double>{1, 2, 3, 4, 5, 6}));

  std::vector<double> out(10, -1.0);
  // Writing with stride 5 fills three values per row and leaves two -1 slots untouched after each
  // row.
  EXPECT_EQ(platform::la_matrix_to_double_buffer(out.data(), 5, m), LaStatus::success);
  EXPECT_EQ(out, (std::vector<double>{1, 2, 3, -1, -1, 4, 5, 6, -1, -1}));
}

TEST(LinearAlgebra, EmptyMatricesAreOrdinaryObjects) {
  // No buffer is needed, and none is read, when there are no elements.
  expectShape(platform::la_matrix_from_double_buffer(nullptr, 0, 3, 3), 0, 3);
  expectShape(platform::la_matrix_from_double_buffer(nullptr, 2, 0, 0), 2, 0);
  expectShape(platform::la_identity_matrix(0), 0, 0);
  EXPECT_EQ(platform::la_matrix_to_double_buffer(nullptr, 0, platform::la_identity_matrix(0)),
            LaStatus::success);
}

TEST(LinearAlgebra, IdentityAndTranspose) {
  EXPECT_EQ(values(platform::la_identity_matrix(3)), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // The 2 x 3 matrix [[1,2,3],[4,5,6]] becomes 3 x 2, read back row-major as 1,4 / 2,5 / 3,6.
  const LaObject t = platform::la_transpose(matrix({1, 2, 3, 4, 5, 6}, 2, 3));
  expectShape(t, 3, 2);
  EXPECT_EQ(values(t), (std::vector<double>{1, 4, 2, 5, 3, 6}));
  // Transposing a splat yields a splat, since a splat has no shape.
  EXPECT_TRUE(platform::la_is_splat(platform::la_transpose(platform::la_splat_from_double(2))));
}

TEST(LinearAlgebra, ElementwiseOperationsWidenASplatOnEitherSide) {
  const LaObject m = matrix({1, 2, 3, 4}, 2, 2);
  const LaObject s = platform::la_splat_from_double(10);
  EXPECT_EQ(values(platform::la_sum(m, m)), (std::vector<double>{2, 4, 6, 8}));
  // The splat is widened to 2 x 2 and subtracted on the right: m - 10.
  EXPECT_EQ(values(platform::la_difference(m, s)), (std::vector<double>{-9, -8, -7, -6}));
  // The splat keeps its side: 10 - m, not m - 10.
  EXPECT_EQ(values(platform::la_difference(s, m)), (std::vector<double>{9, 8, 7, 6}));
  EXPECT_EQ(values(platform::la_elementwise_product(s, m)), (std::vector<double>{10, 20, 30, 40}));
  // The result takes its shape from the matrix operand.
  expectShape(platform::la_sum(m, s), 2, 2);
}

TEST(LinearAlgebra, MatrixProduct) {
  const LaObject a = matrix({1, 2, 3, 4, 5, 6}, 2, 3);
  const LaObject b = matrix({7, 8, 9, 10, 11, 12}, 3, 2);
  const LaObject ab = platform::la_matrix_product(a, b);
  expectShape(ab, 2, 2);
  // Row-by-column sums: 1·7 + 2·9 + 3·11 = 58 and 1·8 + 2·10 + 3·12 = 64; likewise 4·7 + 5·9 +
  // 6·11 = 139 and 154.
  EXPECT_EQ(values(ab), (std::vector<double>{58, 64, 139, 154}));
  const LaObject ba = platform::la_matrix_product(b, a);
  expectShape(ba, 3, 3);
  // The first entry is 7·1 + 8·4 = 39.
  EXPECT_EQ(values(ba), (std::vector<double>{39, 54, 69, 49, 68, 87, 59, 82, 105}));

  // An empty inner dimension gives zeros of the outer shape; empty outer ones give nothing.
  const LaObject wide = platform::la_matrix_product(matrix({}, 2, 0), matrix({}, 0, 3));
  expectShape(wide, 2, 3);
  // Each element of a 2 x 0 by 0 x 3 product is an empty sum, so all six are 0.
  EXPECT_EQ(values(wide), std::vector<double>(6, 0.0));
  expectShape(platform::la_matrix_product(matrix({}, 0, 2), matrix({1, 2}, 2, 1)), 0, 1);
}

TEST(LinearAlgebra, SliceTakesStepsAndRefusesToReachOutside) {
  const LaObject m = matrix({1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3);
  // Arguments are first row, first column, row step, column step, rows and columns. Starting at
  // (0, 1) with unit steps, 2 x 2 takes rows 0–1 and columns 1–2: 2, 3, 5, 6.
  const LaObject block = platform::la_matrix_slice(m, 0, 1, 1, 1, 2, 2);
  expectShape(block, 2, 2);
  EXPECT_EQ(values(block), (std::vector<double>{2, 3, 5, 6}));
  // Rows from the bottom up, every second column.
  EXPECT_EQ(values(platform::la_matrix_slice(m, 2, 0, -1, 2, 3, 2)), (std::vector<double>{7, 9, 4, 6, 1, 3}));

  struct Case {
    const char* why;
    platform::LaIndex firstRow, firstColumn, rowStep, columnStep;
    LaCount rows, columns;
  };
  // Traced: rows 1, 2, 3 reach past row 2; row -1 is outside; columns 0, 2, 4 reach past column 2;
  // rows 1, 0, -1 go below 0; 0 + 2·INT64_MAX overflows int64.
  const Case kOutside[] = {
      {"one row too many", 1, 0, 1, 1, 3, 1},
      {"negative origin", -1, 0, 1, 1, 1, 1},
      {"a column step that jumps past the edge", 0, 0, 1, 2, 1, 3},
      {"a step that runs below 0", 1, 0, -1, 1, 3, 1},
      {"an index that overflows", 0, 0, INT64_MAX, 1, 3, 1},
  };
  for (const Case& c : kOutside) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(platform::la_status(platform::la_matrix_slice(m, c.firstRow, c.firstColumn, c.rowStep,
                                                            c.columnStep, c.rows, c.columns)),
              LaStatus::sliceOutOfBounds);
  }
  // Zero rows from a valid origin is an empty slice, not an error.
  expectShape(platform::la_matrix_slice(m, 0, 0, 1, 1, 0, 2), 0, 2);
}

TEST(LinearAlgebra, SolveTakesRowMajorSystems) {
  // Not symmetric, so a transposed reading of the grid would give another answer.
  const LaObject a = matrix({2, 1, 1, 3}, 2, 2);
  const LaObject b = matrix({3, 5, 5, 10}, 2, 2);  // two right-hand sides, as columns
  const LaObject x = platform::la_solve(a, b);
  expectShape(x, 2, 2);
  const std::vector<double> got = values(x);
  const std::vector<double> want = {0.8, 1.0, 1.4, 3.0};
  // Allows a few units of rounding at these magnitudes.
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-15 * 4) << i;
}

TEST(LinearAlgebra, SolveOfAnEmptySystemNeverReachesLapack) {
  // The reference LU factorisation ends the whole process on a 0 x 0 matrix.
  const LaObject x = platform::la_solve(platform::la_identity_matrix(0), matrix({}, 0, 2));
  expectShape(x, 0, 2);
}

TEST(LinearAlgebra, ErrorsAreObjectsWithAStatus) {
  const LaObject m22 = matrix({1, 2, 3, 4}, 2, 2);
  const LaObject m23 = matrix({1, 2, 3, 4, 5, 6}, 2, 3);
  const LaObject singular = matrix({1, 2, 2, 4}, 2, 2);
  const LaObject s = platform::la_splat_from_double(1);
  const std::vector<double> buffer = {1, 2, 3, 4};

  struct Case {
    const char* why;
    LaObject object;
    LaStatus status;
  };
  // Each case is built when the table is initialised, so every operation has already returned its
  // error object before the checks run.
  const Case kCases[] = {
      {"sum of different shapes", platform::la_sum(m22, m23), LaStatus::dimensionMismatch},
      {"product with unequal inner dimensions", platform::la_matrix_product(m23, m23),
       LaStatus::dimensionMismatch},
      {"product with a splat", platform::la_matrix_product(m22, s), LaStatus::invalidParameter},
      {"solve with a non-square system", platform::la_solve(m23, m22), LaStatus::dimensionMismatch},
      {"solve with a right side of other height", platform::la_solve(m22, matrix({1, 2, 3}, 3, 1)),
       LaStatus::dimensionMismatch},
      {"solve of an exactly singular system", platform::la_solve(singular, matrix({1, 2}, 2, 1)),
       LaStatus::singular},
      {"row stride below the column count", platform::la_matrix_from_double_buffer(buffer.data(), 2, 2, 1),
       LaStatus::invalidParameter},
      {"missing buffer", platform::la_matrix_from_double_buffer(nullptr, 2, 2, 2),
       LaStatus::invalidParameter},
      {"a count too large for memory", platform::la_matrix_from_double_buffer(buffer.data(), SIZE_MAX, 2, 2),
       LaStatus::invalidParameter},
      {"an error travels through a sum", platform::la_sum(platform::la_sum(m22, m23), m22),
       LaStatus::dimensionMismatch},
      {"the first operand's error wins",
       platform::la_matrix_product(platform::la_solve(singular, m22),
                                   platform::la_matrix_slice(m22, 5, 0, 1, 1, 1, 1)),
       LaStatus::singular},
      {"an error travels through a transpose", platform::la_transpose(platform::la_solve(singular, m22)),
       LaStatus::singular},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(platform::la_status(c.object), c.status);
    // Error objects report a 0 x 0 shape, whatever shapes went into them.
    EXPECT_EQ(platform::la_matrix_rows(c.object), 0u);
    EXPECT_EQ(platform::la_matrix_cols(c.object), 0u);
    // Reading one back reports the status and leaves the buffer alone.
    double out = -1.0;
    EXPECT_EQ(platform::la_matrix_to_double_buffer(&out, 1, c.object), c.status);
    EXPECT_EQ(out, -1.0);
  }
  double out = -1.0;
  // A splat cannot be written to a buffer, and a stride of 1 is below m22's two columns; both
  // return invalidParameter and leave `out` untouched.
  EXPECT_EQ(platform::la_matrix_to_double_buffer(&out, 1, s), LaStatus::invalidParameter);
  EXPECT_EQ(platform::la_matrix_to_double_buffer(&out, 1, m22), LaStatus::invalidParameter);
  EXPECT_EQ(out, -1.0);
}

TEST(LinearAlgebra, ObjectsShareValuesButNeverChange) {
  std::vector<double> buffer = {1, 2, 3, 4};
  const LaObject m = matrix(buffer, 2, 2);
  // Changing the source buffer after construction leaves m unchanged.
  buffer[0] = 99;  // the object took a copy
  const LaObject copy = m;
  // The copy and m hold the same values; summing the copy with itself leaves m readable unchanged.
  const LaObject sum = platform::la_sum(copy, copy);
  EXPECT_EQ(values(m), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(values(sum), (std::vector<double>{2, 4, 6, 8}));
}

}  // namespace
