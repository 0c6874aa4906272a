#pragma once
// Linear-algebra objects: immutable, shared dense matrices of doubles with a status.
//
// Conventions:
// - An object is a matrix (rows x columns, either may be 0), a splat (one scalar that a
//   two-operand operation widens to the shape of its matrix operand) or an error (no
//   values, 0 x 0, a status other than success).
// - Objects are values that share their immutable contents: copying one is cheap, and
//   no operation changes its operands. Every operation returns a new object.
// - Errors travel: an operation given an error object returns an error with that
//   object's status (the first operand's when both are errors). Wrong shapes, bad
//   arguments and singular systems make error objects; nothing here throws or stops
//   the process for them. Only la_matrix_to_double_buffer reports a status directly.
// - Buffers are read and written row-major: element (i, j) at buffer[i * rowStride + j].
// - Counts are unsigned; slice origins and steps are signed indices.
// - Products go through CBLAS dgemm, solves through LAPACK dgesv; empty operands are
//   handled here and never reach those routines.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

enum class LaStatus {
  success,
  invalidParameter,   // a missing buffer, a row stride below the column count, a splat where a matrix is
                      // needed
  dimensionMismatch,  // shapes that do not fit the operation
  singular,           // la_solve: the system matrix is exactly singular
  sliceOutOfBounds,   // la_matrix_slice reaches outside its matrix
};

using LaCount = std::size_t;
using LaIndex = std::ptrdiff_t;

class LaObject {
 public:
  // An object is only made by the functions below.
  LaObject() = delete;

  struct Contents;  // defined in the .cpp
  explicit LaObject(std::shared_ptr<const Contents> contents) : contents_(std::move(contents)) {}
  const Contents& contents() const { return *contents_; }

 private:
  std::shared_ptr<const Contents> contents_;
};

// Constructors.
LaObject la_matrix_from_double_buffer(const double* buffer, LaCount rows, LaCount columns, LaCount rowStride);
LaObject la_splat_from_double(double value);
LaObject la_identity_matrix(LaCount size);

// Queries: the status, and the shape (0 for splats and errors).
LaStatus la_status(const LaObject& object);
bool la_is_splat(const LaObject& object);
LaCount la_matrix_rows(const LaObject& object);
LaCount la_matrix_cols(const LaObject& object);

// Writes the matrix into buffer (rowStride >= columns) and returns success, or returns
// the reason it cannot and writes nothing (an error object's own status, a splat or a
// bad stride: invalidParameter).
LaStatus la_matrix_to_double_buffer(double* buffer, LaCount rowStride, const LaObject& object);

// Element-wise operations of two matrices of one shape, or of a matrix and a splat.
LaObject la_sum(const LaObject& a, const LaObject& b);
LaObject la_difference(const LaObject& a, const LaObject& b);
LaObject la_elementwise_product(const LaObject& a, const LaObject& b);

// a (m x k) times b (k x n). Element (i, j) is the sum over l = 0, 1, ... of a(i, l) * b(l, j).
LaObject la_matrix_product(const LaObject& a, const LaObject& b);

// The transpose of a matrix; a splat stays itself.
LaObject la_transpose(const LaObject& a);

// The sliceRows x sliceColumns matrix whose element (i, j) is element
// (firstRow + i * rowStep, firstColumn + j * columnStep) of a; sliceOutOfBounds when
// any of those lies outside a.
LaObject la_matrix_slice(const LaObject& a, LaIndex firstRow, LaIndex firstColumn, LaIndex rowStep,
                         LaIndex columnStep, LaCount sliceRows, LaCount sliceColumns);

// x with a * x = b, for a square a (n x n) and b (n x k); singular when the LU
// factorisation of a meets an exactly zero pivot. An empty system (n = 0) solves to the
// 0 x k matrix.
LaObject la_solve(const LaObject& a, const LaObject& b);

}  // namespace platform
