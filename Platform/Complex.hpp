#pragma once
// Complex sample layouts shared by the vector kernels and the DFT layer.
//
// Interleaved: an array of {real, imag} pairs. Split: two parallel arrays, one
// of real parts and one of imaginary parts.

namespace platform {

struct DoubleComplex {
  double real;
  double imag;
  friend bool operator==(const DoubleComplex&, const DoubleComplex&) = default;
};

struct FloatComplex {
  float real;
  float imag;
  friend bool operator==(const FloatComplex&, const FloatComplex&) = default;
};

struct SplitDoubleComplex {
  double* realp;
  double* imagp;
};

struct SplitFloatComplex {
  float* realp;
  float* imagp;
};

}  // namespace platform
