/*
 * Implements the shared, immutable matrix, splat and error objects. Every constructor fills a
 * fresh Contents and wraps it in an LaObject, and operations never touch their operands' contents.
 * Two-operand operations pass on an error through firstError, then check kinds and shapes, then
 * compute into a new row-major vector. elementCount guards sizes built from caller counts against
 * overflow. The product and the solve also cap each dimension at the 32-bit range before handing
 * data to gemm and dgesv.
 */
#include "Platform/LinearAlgebra.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "Platform/Blas.hpp"
#include "Platform/Lapack.hpp"

namespace platform {

// Kind decides which fields mean anything: an error uses only status, a splat only values[0], and
// a matrix rows, columns and all rows * columns values.
struct LaObject::Contents {
  enum class Kind { matrix, splat, error };
  Kind kind = Kind::error;
  LaStatus status = LaStatus::success;
  LaCount rows = 0;
  LaCount columns = 0;
  std::vector<double> values;  // row-major, rows * columns; the one value of a splat
};

namespace {

using Contents = LaObject::Contents;
using Kind = Contents::Kind;

// rows and columns stay 0 and values stays empty, which is why the shape queries report 0 x 0 for
// an error.
LaObject makeError(LaStatus status) {
  auto c = std::make_shared<Contents>();
  c->kind = Kind::error;
  c->status = status;
  return LaObject(std::move(c));
}

// rows * columns, or false when the product cannot be held in memory at all.
bool elementCount(LaCount rows, LaCount columns, LaCount& count) {
  // The division test catches a wrapping product. On 64 bits, rows = columns = 2^33 gives max /
  // 2^33 just under 2^31, which is below rows, so the answer is false. A zero column count skips
  // the division and gives 0.
  if (columns != 0 && rows > std::numeric_limits<LaCount>::max() / columns) return false;
  count = rows * columns;
  return count <= std::vector<double>().max_size();
}

LaObject makeMatrix(LaCount rows, LaCount columns, std::vector<double> values) {
  auto c = std::make_shared<Contents>();
  c->kind = Kind::matrix;
  c->rows = rows;
  c->columns = columns;
  c->values = std::move(values);
  return LaObject(std::move(c));
}

bool isError(const LaObject& o) { return o.contents().kind == Kind::error; }
bool isSplat(const LaObject& o) { return o.contents().kind == Kind::splat; }

// The error a two-operand operation passes on, if any (the first operand's first).
const LaObject* firstError(const LaObject& a, const LaObject& b) {
  if (isError(a)) return &a;
  if (isError(b)) return &b;
  return nullptr;
}

template <class Op>
LaObject elementwise(const LaObject& a, const LaObject& b, Op op) {
  if (const LaObject* e = firstError(a, b)) return *e;
  const Contents& ca = a.contents();
  const Contents& cb = b.contents();
  if (ca.kind == Kind::splat && cb.kind == Kind::splat) {
    return la_splat_from_double(op(ca.values[0], cb.values[0]));
  }
  if (ca.kind == Kind::matrix && cb.kind == Kind::matrix &&
      (ca.rows != cb.rows || ca.columns != cb.columns)) {
    return makeError(LaStatus::dimensionMismatch);
  }
  // At least one operand is a matrix here and gives the shape. For example, splat 2 plus a 2 x 3
  // matrix is a 2 x 3 matrix with 2 added to each of its six values.
  const Contents& shape = ca.kind == Kind::matrix ? ca : cb;
  std::vector<double> r(shape.values.size());
  for (std::size_t i = 0; i < r.size(); ++i) {
    const double x = ca.kind == Kind::splat ? ca.values[0] : ca.values[i];
    const double y = cb.kind == Kind::splat ? cb.values[0] : cb.values[i];
    r[i] = op(x, y);
  }
  return makeMatrix(shape.rows, shape.columns, std::move(r));
}

}  // namespace

LaObject la_matrix_from_double_buffer(const double* buffer, LaCount rows, LaCount columns,
                                      LaCount rowStride) {
  LaCount count = 0;
  if (!elementCount(rows, columns, count)) return makeError(LaStatus::invalidParameter);
  // An empty shape keeps its counts, for example 0 x 5, and needs no buffer.
  if (count == 0) return makeMatrix(rows, columns, {});
  if (buffer == nullptr || rowStride < columns) return makeError(LaStatus::invalidParameter);
  std::vector<double> values(count);
  for (LaCount i = 0; i < rows; ++i) {
    // Row i is read from buffer + i * rowStride and packed at i * columns, skipping any gap. For
    // example, rows 2, columns 3 and rowStride 4 read buffer[0..2] and buffer[4..6].
    std::copy_n(buffer + i * rowStride, columns, values.begin() + static_cast<std::ptrdiff_t>(i * columns));
  }
  return makeMatrix(rows, columns, std::move(values));
}

LaObject la_splat_from_double(double value) {
  auto c = std::make_shared<Contents>();
  c->kind = Kind::splat;
  c->values = {value};
  return LaObject(std::move(c));
}

LaObject la_identity_matrix(LaCount size) {
  LaCount count = 0;
  if (!elementCount(size, size, count)) return makeError(LaStatus::invalidParameter);
  std::vector<double> values(count, 0.0);
  // The diagonal sits every size + 1 values: size 3 sets indices 0, 4 and 8, and size 0 yields an
  // empty 0 x 0 matrix.
  for (LaCount i = 0; i < size; ++i) values[i * size + i] = 1.0;
  return makeMatrix(size, size, std::move(values));
}

LaStatus la_status(const LaObject& object) { return object.contents().status; }
bool la_is_splat(const LaObject& object) { return isSplat(object); }
LaCount la_matrix_rows(const LaObject& object) { return object.contents().rows; }
LaCount la_matrix_cols(const LaObject& object) { return object.contents().columns; }

LaStatus la_matrix_to_double_buffer(double* buffer, LaCount rowStride, const LaObject& object) {
  const Contents& c = object.contents();
  if (c.kind == Kind::error) return c.status;
  if (c.kind == Kind::splat) return LaStatus::invalidParameter;
  // An empty matrix succeeds before the buffer and stride are checked, so a null buffer is
  // accepted for it.
  if (c.values.empty()) return LaStatus::success;
  if (buffer == nullptr || rowStride < c.columns) return LaStatus::invalidParameter;
  for (LaCount i = 0; i < c.rows; ++i) {
    std::copy_n(c.values.begin() + static_cast<std::ptrdiff_t>(i * c.columns), c.columns,
                buffer + i * rowStride);
  }
  return LaStatus::success;
}

LaObject la_sum(const LaObject& a, const LaObject& b) {
  return elementwise(a, b, [](double x, double y) { return x + y; });
}

LaObject la_difference(const LaObject& a, const LaObject& b) {
  return elementwise(a, b, [](double x, double y) { return x - y; });
}

LaObject la_elementwise_product(const LaObject& a, const LaObject& b) {
  return elementwise(a, b, [](double x, double y) { return x * y; });
}

LaObject la_matrix_product(const LaObject& a, const LaObject& b) {
  if (const LaObject* e = firstError(a, b)) return *e;
  if (isSplat(a) || isSplat(b)) return makeError(LaStatus::invalidParameter);
  const Contents& ca = a.contents();
  const Contents& cb = b.contents();
  if (ca.columns != cb.rows) return makeError(LaStatus::dimensionMismatch);
  const LaCount m = ca.rows;
  const LaCount n = cb.columns;
  const LaCount k = ca.columns;
  LaCount count = 0;
  if (!elementCount(m, n, count)) return makeError(LaStatus::invalidParameter);
  constexpr auto kMaxBlas = static_cast<LaCount>(std::numeric_limits<std::int32_t>::max());
  // gemm takes 32-bit dimensions, so each of m, n and k must fit even when their product is small.
  if (m > kMaxBlas || n > kMaxBlas || k > kMaxBlas) return makeError(LaStatus::invalidParameter);
  std::vector<double> r(count, 0.0);
  // Only an empty result skips gemm. When only k is 0, the call still runs over the zero-filled r.
  if (count == 0) return makeMatrix(m, n, std::move(r));
  const auto m32 = static_cast<std::int32_t>(m);
  const auto n32 = static_cast<std::int32_t>(n);
  const auto k32 = static_cast<std::int32_t>(k);
  // Leading dimensions of at least 1 also when k = 0 (the product is then all zeros).
  gemm<double>(Transpose::no, Transpose::no, m32, n32, k32, 1.0, ca.values.data(), std::max(k32, 1),
               cb.values.data(), n32, 0.0, r.data(), n32);
  return makeMatrix(m, n, std::move(r));
}

LaObject la_transpose(const LaObject& a) {
  const Contents& c = a.contents();
  // Errors and splats are returned as they are: a splat is its own transpose, and an error keeps
  // its status.
  if (c.kind != Kind::matrix) return a;
  std::vector<double> r(c.values.size());
  for (LaCount i = 0; i < c.rows; ++i) {
    // Element (i, j) moves from i * columns + j to j * rows + i. In a 2 x 3 matrix, (0, 1) moves
    // from 1 to 2.
    for (LaCount j = 0; j < c.columns; ++j) r[j * c.rows + i] = c.values[i * c.columns + j];
  }
  return makeMatrix(c.columns, c.rows, std::move(r));
}

LaObject la_matrix_slice(const LaObject& a, LaIndex firstRow, LaIndex firstColumn, LaIndex rowStep,
                         LaIndex columnStep, LaCount sliceRows, LaCount sliceColumns) {
  if (isError(a)) return a;
  if (isSplat(a)) return makeError(LaStatus::invalidParameter);
  const Contents& c = a.contents();
  LaCount count = 0;
  if (!elementCount(sliceRows, sliceColumns, count)) return makeError(LaStatus::invalidParameter);
  if (count == 0) return makeMatrix(sliceRows, sliceColumns, {});
  // The first and last index along each axis bound all the others; an index
  // arithmetic that overflows lies outside any matrix.
  auto inside = [](LaIndex first, LaIndex step, LaCount n, LaCount extent) {
    LaIndex last = 0;
    // n is at least 1 here, since count is nonzero, and n - 1 must fit a signed index before it is
    // multiplied.
    if (n - 1 > static_cast<LaCount>(std::numeric_limits<LaIndex>::max())) return false;
    if (__builtin_mul_overflow(step, static_cast<LaIndex>(n - 1), &last)) return false;
    if (__builtin_add_overflow(first, last, &last)) return false;
    const auto ext = static_cast<LaIndex>(extent);
    // Negative steps are allowed: first 2, step -1 and n 3 give last 0, which is inside a matrix
    // of extent 3.
    return first >= 0 && first < ext && last >= 0 && last < ext;
  };
  if (!inside(firstRow, rowStep, sliceRows, c.rows) ||
      !inside(firstColumn, columnStep, sliceColumns, c.columns)) {
    return makeError(LaStatus::sliceOutOfBounds);
  }
  std::vector<double> r(count);
  for (LaCount i = 0; i < sliceRows; ++i) {
    // Every index visited lies between first and last, both checked above, so it is nonnegative
    // before the cast.
    const auto row = static_cast<LaCount>(firstRow + static_cast<LaIndex>(i) * rowStep);
    for (LaCount j = 0; j < sliceColumns; ++j) {
      const auto column = static_cast<LaCount>(firstColumn + static_cast<LaIndex>(j) * columnStep);
      r[i * sliceColumns + j] = c.values[row * c.columns + column];
    }
  }
  return makeMatrix(sliceRows, sliceColumns, std::move(r));
}

LaObject la_solve(const LaObject& a, const LaObject& b) {
  if (const LaObject* e = firstError(a, b)) return *e;
  if (isSplat(a) || isSplat(b)) return makeError(LaStatus::invalidParameter);
  const Contents& ca = a.contents();
  const Contents& cb = b.contents();
  // a must be square, and b must have as many rows as a.
  if (ca.rows != ca.columns || cb.rows != ca.rows) return makeError(LaStatus::dimensionMismatch);
  const LaCount n = ca.rows;
  const LaCount k = cb.columns;
  // n * k is 0 in either case, so the result is an empty n x k matrix and dgesv is never reached.
  if (n == 0 || k == 0) return makeMatrix(n, k, std::vector<double>(n * k));
  constexpr auto kMaxLapack = static_cast<LaCount>(std::numeric_limits<std::int32_t>::max());
  if (n > kMaxLapack || k > kMaxLapack) return makeError(LaStatus::invalidParameter);
  // LAPACK is column-major: the transpose of each row-major grid is what it expects.
  std::vector<double> lu(n * n);
  for (LaCount i = 0; i < n; ++i) {
    // lu and x are column-major copies: row-major a(i, j) goes to lu[j * n + i], so dgesv factors
    // a itself, not its transpose.
    for (LaCount j = 0; j < n; ++j) lu[j * n + i] = ca.values[i * n + j];
  }
  std::vector<double> x(n * k);
  for (LaCount i = 0; i < n; ++i) {
    for (LaCount j = 0; j < k; ++j) x[j * n + i] = cb.values[i * k + j];
  }
  std::vector<std::int32_t> pivots(n);
  const auto n32 = static_cast<std::int32_t>(n);
  const std::int32_t info =
      dgesv(n32, static_cast<std::int32_t>(k), lu.data(), n32, pivots.data(), x.data(), n32);
  // A positive info is an exactly zero pivot. A negative info never comes back, as dgesv stops the
  // process first.
  if (info != 0) return makeError(LaStatus::singular);
  std::vector<double> r(n * k);
  for (LaCount i = 0; i < n; ++i) {
    for (LaCount j = 0; j < k; ++j) r[i * k + j] = x[j * n + i];
  }
  return makeMatrix(n, k, std::move(r));
}

}  // namespace platform
