// Exact binary arithmetic for the program's figures.
//
// Every figure is produced the way a 64-bit-significand floating-point unit
// produces it: the exact result of an operation is rounded to a 64-bit
// significand (the extended format, with its exponent range), and that value
// is rounded again to single precision. Both roundings are done here in
// integer arithmetic, so the bits are the same on every machine whatever its
// `long double` is.
#pragma once

#include <cstdint>
#include <limits>

namespace quentravolis {

static_assert(std::numeric_limits<float>::is_iec559);
static_assert(std::numeric_limits<double>::is_iec559);

using u128 = unsigned __int128;

// An exact magnitude m * 2^exponent. When `sticky` is set the true magnitude
// lies strictly between m and m + 1 units of 2^exponent: a nonzero remainder
// was cut off below the last bit of m.
struct Exact {
  u128 m = 0;
  int exponent = 0;
  bool sticky = false;
};

// A magnitude rounded to a precision: m * 2^exponent with m < 2^precision.
// Unless it lies at the smallest exponent allowed (zero or subnormal), m has
// exactly `precision` bits.
struct Rounded {
  u128 m = 0;
  int exponent = 0;
};

// Rounds x to nearest, ties to even, keeping at most `precision` bits (1 to
// 128) and no bit below 2^min_exponent. With a sticky bit, m must hold at
// least one bit below the kept ones: the guard bit has to be explicit.
Rounded round_nearest_even(const Exact& x, int precision, int min_exponent);

// A value in one of the binary formats, split into its parts.
struct Binary {
  enum class Kind : std::uint8_t { zero, finite, infinity, nan };
  Kind kind = Kind::zero;
  bool negative = false;
  std::uint64_t m = 0;  // finite only: the significand, an integer
  int exponent = 0;     // finite only: the value is m * 2^exponent

  static Binary of_float(float value);
  static Binary of_double(double value);
  static Binary of_integer(std::int64_t value);
  static Binary infinite(bool negative);
  static Binary quiet_nan(bool negative);
  static Binary zero_of(bool negative);
};

// The two formats that every figure passes through. The extended format has
// a 64-bit significand and a 15-bit exponent; single precision is IEEE 754
// binary32.
struct Format {
  int precision;
  int min_exponent;  // exponent of the smallest subnormal
  int max_exponent;  // every finite value is below 2^max_exponent
};
inline constexpr Format extended_format{64, -16445, 16384};
inline constexpr Format single_format{24, -149, 128};

enum class Overflowed : bool { no, yes };

// Rounds an exact magnitude into `format`, reporting a result that no longer
// fits the format's range instead of producing infinity.
struct Narrowed {
  Rounded value;
  Overflowed overflowed;
};
Narrowed round_into(const Exact& x, const Format& format);

// Assembles a single-precision value from a rounded magnitude that fits.
float single_from(bool negative, const Rounded& value);

// Exact results of the basic operations on finite nonzero operands; the
// caller applies the sign and handles zero, infinity and not-a-number.
Exact exact_product(const Binary& a, const Binary& b);
Exact exact_quotient(const Binary& a, const Binary& b);
// |a| - |b| for |a| > |b|.
Exact exact_difference(const Binary& a, const Binary& b);

int bit_length(u128 value);

}  // namespace quentravolis
