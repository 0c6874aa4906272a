/*
 * Tests zolvec::Matrix<T>, first for construction, element, row and column access, text
 * description, row iteration and equality. It then runs typed tests over float and double that
 * check element-wise operations, products, axis sums, transpose, determinant, inverse and division
 * against plain loops. sample builds the operands and expectNear compares grids within an
 * epsilon-scaled tolerance. Precondition failures are expected to throw only inside the scope of a
 * ScopedThrowingPreconditions guard.
 */
#include "Zolvec/Matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/Precondition.hpp"

namespace {

using platform::PreconditionFailure;
using platform::ScopedThrowingPreconditions;
using zolvec::Matrix;
using zolvec::MatrixAxies;

// A non-symmetric, well-conditioned fixture with distinct elements, so that a
// swapped index or a transposed operand shows. (A sine of an arithmetic
// progression would make every row a combination of the two before it.)
template <class T>
Matrix<T> sample(std::int64_t rows, std::int64_t columns, double seed) {
  // The grid is row-major with rows * columns values in [-3, 3]; a zero dimension gives an empty
  // grid.
  std::vector<T> grid;
  for (std::int64_t i = 0; i < rows * columns; ++i)
    grid.push_back(static_cast<T>(std::sin(seed + 0.9 * i * i + 0.3 * i) * 3.0));
  // Grid construction needs exactly rows * columns values.
  return Matrix<T>(rows, columns, grid);
}

template <class T>
void expectNear(const Matrix<T>& actual, const Matrix<T>& expected, double scale) {
  ASSERT_EQ(actual.rows(), expected.rows());
  ASSERT_EQ(actual.columns(), expected.columns());
  // An absolute tolerance: for float, epsilon is about 1.19e-7, so a scale of 20 allows about
  // 3.8e-5.
  const double tolerance = 16 * std::numeric_limits<T>::epsilon() * scale;
  // Indexing both grids with one index is only valid because the shape asserts above returned on
  // mismatch.
  for (std::size_t i = 0; i < actual.grid().size(); ++i) {
    EXPECT_NEAR(actual.grid()[i], expected.grid()[i], tolerance) << "grid element " << i;
  }
}

// ---- Initialisers and access (double is enough: the code is shared) ----

TEST(Matrix, Initialisers) {
  const Matrix<double> filled(2, 3, 1.5);
  EXPECT_EQ(filled.rows(), 2);
  EXPECT_EQ(filled.columns(), 3);
  EXPECT_EQ(filled.grid(), std::vector<double>(6, 1.5));

  const Matrix<double> fromGrid(2, 2, std::vector<double>{1, 2, 3, 4});
  // Row-major: (1, 0) is grid index 1 * 2 + 0 = 2, which holds 3.
  EXPECT_EQ(fromGrid(1, 0), 3.0);

  const Matrix<double> row(zolvec::singleRow, {1, 2, 3});
  const Matrix<double> column(zolvec::singleColumn, {1, 2, 3});
  EXPECT_EQ(row.rows(), 1);
  EXPECT_EQ(row.columns(), 3);
  EXPECT_EQ(column.rows(), 3);
  EXPECT_EQ(column.columns(), 1);
  // A single row and a single column hold the same grid and differ only in shape.
  EXPECT_EQ(row.grid(), column.grid());

  const std::vector<std::vector<float>> nested = {{1, 2, 3}, {4, 5, 6}};
  // The nested rows are float and are converted to double elements.
  const Matrix<double> fromRows(nested);
  EXPECT_EQ(fromRows, Matrix<double>(2, 3, std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Matrix<double>({{1, 2}, {3, 4}}), Matrix<double>(2, 2, std::vector<double>{1, 2, 3, 4}));

  // Zero rows are allowed and give an empty grid.
  EXPECT_EQ(Matrix<double>(0, 5, 0.0).grid().size(), 0U);
}

TEST(Matrix, InitialiserPreconditions) {
  ScopedThrowingPreconditions guard;
  const std::int64_t big = std::int64_t{1} << 32;
  EXPECT_THROW(Matrix<double>(2, 2, std::vector<double>{1, 2, 3}), PreconditionFailure);
  EXPECT_THROW(Matrix<double>(-1, 2, 0.0), PreconditionFailure);
  // 2^32 * 2^32 = 2^64 does not fit in int64.
  EXPECT_THROW(Matrix<double>(big, big, std::vector<double>{}), PreconditionFailure);  // product overflows
  // With no rows there is nothing to take a column count from.
  EXPECT_THROW(Matrix<double>(std::vector<std::vector<double>>{}), PreconditionFailure);
  EXPECT_THROW(Matrix<double>({{1, 2}, {3, 4, 5}}), PreconditionFailure);
  EXPECT_THROW(Matrix<double>({{1, 2, 3}, {4, 5}}), PreconditionFailure);
}

TEST(Matrix, ElementRowAndColumnAccess) {
  Matrix<double> m({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(m(1, 2), 6.0);
  // operator() returns a writable element; (0, 1) is grid index 1.
  m(0, 1) = 20;
  EXPECT_EQ(m.grid(), (std::vector<double>{1, 20, 3, 4, 5, 6}));

  EXPECT_EQ(m.row(1), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(m.column(2), (std::vector<double>{3, 6}));
  m.setRow(0, {7, 8, 9});
  m.setColumn(1, {-1, -2, -99});  // elements beyond `rows` are ignored
  EXPECT_EQ(m.grid(), (std::vector<double>{7, -1, 9, 4, -2, 6}));
}

TEST(Matrix, AccessOutsideTheShapeStops) {
  ScopedThrowingPreconditions guard;
  Matrix<double> m({{1, 2, 3}, {4, 5, 6}});
  const Matrix<double> before = m;
  // (0, 3) and (1, -1) land inside the grid but name no element of the matrix.
  EXPECT_THROW(m(0, 3), PreconditionFailure);
  EXPECT_THROW(m(1, -1), PreconditionFailure);
  EXPECT_THROW(m(2, 0), PreconditionFailure);
  EXPECT_THROW(m.row(2), PreconditionFailure);
  EXPECT_THROW(m.row(-1), PreconditionFailure);
  EXPECT_THROW(m.column(3), PreconditionFailure);
  // A row of another length would break rows x columns = grid count.
  EXPECT_THROW(m.setRow(0, {1, 2}), PreconditionFailure);
  EXPECT_THROW(m.setRow(1, {1, 2, 3, 4}), PreconditionFailure);
  EXPECT_THROW(m.setColumn(0, {1}), PreconditionFailure);
  EXPECT_THROW(m.setColumn(-1, {1, 2}), PreconditionFailure);
  // None of the refused calls changed the matrix.
  EXPECT_EQ(m, before);
}

TEST(Matrix, Description) {
  // Each framing piece spelled as its UTF-8 bytes, so a look-alike code point fails.
  const std::string upperLeft = "\xE2\x8E\x9B";   // U+239B
  const std::string extLeft = "\xE2\x8E\x9C";     // U+239C
  const std::string lowerLeft = "\xE2\x8E\x9D";   // U+239D
  const std::string upperRight = "\xE2\x8E\x9E";  // U+239E
  const std::string extRight = "\xE2\x8E\xA5";    // U+23A5, not U+239F
  const std::string lowerRight = "\xE2\x8E\xA0";  // U+23A0
  struct Case {
    Matrix<double> matrix;
    std::string text;
    const char* why;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Every element is preceded by a tab, and a row ends with a tab, a closing piece and a newline.
  // A single row uses round brackets, and no rows gives an empty string.
  const Case kCases[] = {
      {Matrix<double>({{1, 2}}), "(\t1.0\t2.0\t)\n", "one row: round brackets"},
      {Matrix<double>({{1}, {2}, {3}}),
       upperLeft + "\t1.0\t" + upperRight + "\n" + extLeft + "\t2.0\t" + extRight + "\n" + lowerLeft +
           "\t3.0\t" + lowerRight + "\n",
       "first, middle and last rows"},
      {Matrix<double>({{0.5, -0.0}, {nan, 1e-5}}),
       upperLeft + "\t0.5\t-0.0\t" + upperRight + "\n" + lowerLeft + "\tnan\t1e-05\t" + lowerRight + "\n",
       "two rows have no middle line; plain number forms"},
      {Matrix<double>({{1e16, 123456.75, 0.0001}}), "(\t1e+16\t123456.75\t0.0001\t)\n", "large and small"},
      {Matrix<double>(0, 3, 0.0), "", "no rows"},
      {Matrix<double>(1, 0, 0.0), "(\t\t)\n", "a row without elements"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // The description text must match byte for byte.
    EXPECT_EQ(c.matrix.description(), c.text);
  }
  // Float elements print with float's own shortest digits.
  EXPECT_EQ(Matrix<float>({{0.1f, 16777216.0f, 16777218.0f}}).description(),
            "(\t0.1\t16777216.0\t1.6777218e+07\t)\n");
}

TEST(Matrix, IterationYieldsRows) {
  const Matrix<double> m({{1, 2, 3}, {4, 5, 6}});
  std::vector<std::vector<double>> rows;
  // Iteration yields one range per row, which is copied here into a vector.
  for (auto row : m) rows.emplace_back(row.begin(), row.end());
  EXPECT_EQ(rows, (std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}}));

  int count = 0;
  // Two rows of no elements yield no iterations at all.
  for ([[maybe_unused]] auto row : Matrix<double>(2, 0, 0.0)) ++count;
  EXPECT_EQ(count, 0);
}

TEST(Matrix, Equality) {
  const std::vector<double> grid = {1, 2, 3, 4};
  EXPECT_EQ(Matrix<double>(2, 2, grid), Matrix<double>(2, 2, grid));
  // The same grid in a different shape is unequal.
  EXPECT_NE(Matrix<double>(1, 4, grid), Matrix<double>(2, 2, grid));
  EXPECT_NE(Matrix<double>(2, 2, 1.0), Matrix<double>(2, 2, grid));
  const Matrix<double> withNan(1, 1, std::numeric_limits<double>::quiet_NaN());
  // A NaN element makes a matrix unequal to itself, so elements are compared with ==.
  EXPECT_NE(withNan, withNan);
}

// ---- Operations, float and double, against plain loops ----

template <class T>
class MatrixOps : public ::testing::Test {};
using Scalars = ::testing::Types<float, double>;
TYPED_TEST_SUITE(MatrixOps, Scalars);

TYPED_TEST(MatrixOps, ElementWiseOperations) {
  using T = TypeParam;
  const auto x = sample<T>(3, 4, 0.3);
  const auto y = sample<T>(3, 4, 1.1);
  // Elements in [-3, 3] plus 4 are at least 1, so the 1.5 power is defined.
  const auto positive = x + T(4);
  const std::size_t n = x.grid().size();
  std::vector<T> sum(n), difference(n), scaled(n), product(n), quotient(n), shifted(n), power(n), e(n);
  for (std::size_t i = 0; i < n; ++i) {
    sum[i] = x.grid()[i] + y.grid()[i];
    difference[i] = x.grid()[i] - y.grid()[i];
    scaled[i] = T(2.5) * x.grid()[i];
    product[i] = x.grid()[i] * y.grid()[i];
    quotient[i] = x.grid()[i] / T(3);
    shifted[i] = x.grid()[i] + T(4);
    power[i] = std::pow(positive.grid()[i], T(1.5));
    e[i] = std::exp(x.grid()[i]);
  }
  // Exact equality: these operations must round as the plain loop does; pow and exp are checked
  // with tolerance.
  EXPECT_EQ(x + y, Matrix<T>(3, 4, sum));
  EXPECT_EQ(zolvec::add(x, y), Matrix<T>(3, 4, sum));
  EXPECT_EQ(x - y, Matrix<T>(3, 4, difference));
  EXPECT_EQ(zolvec::sub(x, y), Matrix<T>(3, 4, difference));
  EXPECT_EQ(T(2.5) * x, Matrix<T>(3, 4, scaled));
  EXPECT_EQ(zolvec::elmul(x, y), Matrix<T>(3, 4, product));
  // Compared exactly with a true division by 3, not with multiplication by a reciprocal.
  EXPECT_EQ(x / T(3), Matrix<T>(3, 4, quotient));
  EXPECT_EQ(positive, Matrix<T>(3, 4, shifted));
  expectNear(zolvec::pow(positive, T(1.5)), Matrix<T>(3, 4, power), 20.0);
  expectNear(zolvec::exp(x), Matrix<T>(3, 4, e), 30.0);

  ScopedThrowingPreconditions guard;
  const auto other = sample<T>(4, 3, 0.0);
  // 3 x 4 against 4 x 3: the element counts match but the shapes do not.
  EXPECT_THROW(x + other, PreconditionFailure);
  EXPECT_THROW(x - other, PreconditionFailure);
  EXPECT_THROW(zolvec::elmul(x, other), PreconditionFailure);
}

TYPED_TEST(MatrixOps, MatrixProduct) {
  using T = TypeParam;
  struct Case {
    std::int64_t m, k, n;
    const char* why;
  };
  const Case kCases[] = {
      {2, 3, 4, "rectangular on both sides"},
      {1, 5, 1, "row times column"},
      {3, 1, 2, "outer product"},
      {2, 0, 3, "empty inner dimension gives zeros"},
      {0, 3, 2, "no rows"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    const auto x = sample<T>(c.m, c.k, 0.2);
    const auto y = sample<T>(c.k, c.n, 2.9);
    // The expected matrix starts at zero, so an inner size of 0 leaves zeros.
    Matrix<T> expected(c.m, c.n, T(0));
    for (std::int64_t i = 0; i < c.m; ++i)
      for (std::int64_t j = 0; j < c.n; ++j) {
        T s = 0;
        for (std::int64_t l = 0; l < c.k; ++l) s += x(i, l) * y(l, j);
        expected(i, j) = s;
      }
    // Each term is at most 3 * 3 = 9 in size, and k of them are summed.
    expectNear(x * y, expected, 9.0 * static_cast<double>(c.k));
  }
  ScopedThrowingPreconditions guard;
  // The inner sizes are 3 and 2.
  EXPECT_THROW(sample<T>(2, 3, 0) * sample<T>(2, 3, 0), PreconditionFailure);
}

TYPED_TEST(MatrixOps, SumsAlongAnAxis) {
  using T = TypeParam;
  const Matrix<T> m({{1, 2}, {3, 4}});
  // The default axis sums down the columns: 1 + 3 = 4 and 2 + 4 = 6.
  EXPECT_EQ(zolvec::sum(m), Matrix<T>(1, 2, std::vector<T>{4, 6}));
  EXPECT_EQ(zolvec::sum(m, MatrixAxies::column), Matrix<T>(1, 2, std::vector<T>{4, 6}));
  // Row sums give a column: 1 + 2 = 3 and 3 + 4 = 7.
  EXPECT_EQ(zolvec::sum(m, MatrixAxies::row), Matrix<T>(2, 1, std::vector<T>{3, 7}));
  // Empty shapes: a 0 x 1 matrix of row sums, a 1 x 3 matrix of zero column sums.
  EXPECT_EQ(zolvec::sum(Matrix<T>(0, 3, T(0)), MatrixAxies::row), Matrix<T>(0, 1, T(0)));
  // Column sums of a 0 x 3 matrix are a 1 x 3 row of zeros.
  EXPECT_EQ(zolvec::sum(Matrix<T>(0, 3, T(0))), Matrix<T>(1, 3, T(0)));
}

TYPED_TEST(MatrixOps, Transpose) {
  using T = TypeParam;
  const auto x = sample<T>(2, 3, 0.7);
  const auto t = zolvec::transpose(x);
  ASSERT_EQ(t.rows(), 3);
  ASSERT_EQ(t.columns(), 2);
  for (std::int64_t i = 0; i < 2; ++i)
    for (std::int64_t j = 0; j < 3; ++j) EXPECT_EQ(t(j, i), x(i, j));
  // A double transpose gives back x exactly.
  EXPECT_EQ(zolvec::transpose(t), x);
}

TYPED_TEST(MatrixOps, Determinant) {
  using T = TypeParam;
  struct Case {
    Matrix<T> m;
    std::optional<double> det;
    const char* why;
  };
  const Case kCases[] = {
      {Matrix<T>({{1, 2}, {3, 4}}), -2.0, "one row exchange"},
      {Matrix<T>({{4, 3}, {6, 3}}), -6.0, "exchange, sign from the pivot"},
      {Matrix<T>({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}), 24.0, "no exchange"},
      {Matrix<T>({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}), 1.0, "cyclic permutation: two exchanges"},
      {Matrix<T>({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}), -1.0, "single swap"},
      {Matrix<T>({{7}}), 7.0, "1 x 1"},
      {Matrix<T>({{1, 2}, {2, 4}}), std::nullopt, "exactly singular"},
      {Matrix<T>(0, 0, T(0)), 1.0, "empty: the empty product, without reaching LAPACK"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    // nullopt marks a singular matrix; the expected value is compared after conversion to T.
    const std::optional<T> d = zolvec::det(c.m);
    ASSERT_EQ(d.has_value(), c.det.has_value());
    if (d) {
      // The tolerance is relative: 8 epsilon of T times |det|.
      EXPECT_NEAR(*d, *c.det, 8 * std::numeric_limits<T>::epsilon() * std::fabs(*c.det));
    }
  }
  ScopedThrowingPreconditions guard;
  // A non-square matrix is refused.
  EXPECT_THROW(zolvec::det(sample<T>(2, 3, 0)), PreconditionFailure);
}

TYPED_TEST(MatrixOps, InverseAndDivision) {
  using T = TypeParam;
  // The determinant is 24 - 14 = 10, so the inverse is [6 -7; -2 4] / 10.
  const auto inverse = zolvec::inv(Matrix<T>({{4, 7}, {2, 6}}));
  ASSERT_TRUE(inverse.has_value());
  expectNear(*inverse, Matrix<T>({{T(0.6), T(-0.7)}, {T(-0.2), T(0.4)}}), 2.0);

  // A non-symmetric 5 x 5: its inverse times itself is the identity on both sides.
  const auto a = sample<T>(5, 5, 0.4);
  const auto ai = zolvec::inv(a);
  ASSERT_TRUE(ai.has_value());
  Matrix<T> identity(5, 5, T(0));
  for (int i = 0; i < 5; ++i) identity(i, i) = 1;
  // The inverse is checked on both sides because the matrix is not symmetric.
  expectNear(a * *ai, identity, 200.0);
  expectNear(*ai * a, identity, 200.0);

  // x / y is x times the inverse of y.
  const auto x = sample<T>(3, 5, 1.9);
  // 3 x 5 divided by 5 x 5 gives an optional 3 x 5 quotient.
  const auto q = x / a;
  ASSERT_TRUE(q.has_value());
  expectNear(*q, x * *ai, 200.0);
  expectNear(*q * a, x, 400.0);

  // Singular: no inverse and no quotient, rather than LU factors posing as one.
  const Matrix<T> singular({{1, 2}, {2, 4}});
  // A singular matrix gives nullopt from both inv and div.
  EXPECT_FALSE(zolvec::inv(singular).has_value());
  EXPECT_FALSE(zolvec::div(Matrix<T>({{1, 0}}), singular).has_value());
  EXPECT_FALSE(zolvec::inv(Matrix<T>(3, 3, T(0))).has_value());

  // Empty: must not reach LAPACK.
  const auto empty = zolvec::inv(Matrix<T>(0, 0, T(0)));
  ASSERT_TRUE(empty.has_value());
  // The inverse of 0 x 0 is 0 x 0.
  EXPECT_EQ(*empty, Matrix<T>(0, 0, T(0)));

  ScopedThrowingPreconditions guard;
  EXPECT_THROW(zolvec::inv(sample<T>(2, 3, 0)), PreconditionFailure);
  // x has 4 columns, but a is 5 x 5.
  EXPECT_THROW(zolvec::div(sample<T>(3, 4, 0), a), PreconditionFailure);
}

}  // namespace
