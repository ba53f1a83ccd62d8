// A value of a binary format split into its parts, and the bits of the
// interchange formats (single and double precision) it comes from and goes to.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>

#include "soft_float/format.h"

namespace quentravolis {

static_assert(std::numeric_limits<float>::is_iec559);
static_assert(std::numeric_limits<double>::is_iec559);

struct Binary {
  enum class Kind : std::uint8_t { zero, finite, infinity, nan };
  Kind kind = Kind::zero;
  bool negative = false;
  std::uint64_t m = 0;  // finite only: the significand, an integer
  int exponent = 0;     // finite only: the value is m * 2^exponent

  static Binary infinite(bool negative) { return {Kind::infinity, negative, 0, 0}; }
  static Binary quiet_nan(bool negative) { return {Kind::nan, negative, 0, 0}; }
  static Binary zero_of(bool negative) { return {Kind::zero, negative, 0, 0}; }
  static inline Binary of_float(float value);
  static inline Binary of_double(double value);
  static inline Binary of_integer(std::int64_t value);
};

// Splits the bits of a single or double value: a subnormal keeps its
// significand as stored, a normal one gains its implicit leading bit.
[[gnu::always_inline]] inline Binary decode(std::uint64_t bits, const Format& format) {
  const std::uint64_t leading = std::uint64_t{1} << format.fraction_bits;
  const std::uint64_t all_ones = (std::uint64_t{1} << format.exponent_bits()) - 1;
  const bool negative = ((bits >> (format.fraction_bits + format.exponent_bits())) & 1) != 0;
  const std::uint64_t biased = (bits >> format.fraction_bits) & all_ones;
  const std::uint64_t fraction = bits & (leading - 1);
  if (biased == all_ones) return fraction != 0 ? Binary::quiet_nan(negative) : Binary::infinite(negative);
  if (biased == 0) {
    if (fraction == 0) return Binary::zero_of(negative);
    return {Binary::Kind::finite, negative, fraction, format.floor()};
  }
  return {Binary::Kind::finite, negative, fraction | leading,
          static_cast<int>(biased) - format.bias - format.fraction_bits};
}

// The bits of a single or double value; a finite one must already be
// rounded to the format and within its range. Not-a-number is the quiet one.
[[gnu::always_inline]] inline std::uint64_t encode(const Binary& value, const Format& format) {
  const std::uint64_t leading = std::uint64_t{1} << format.fraction_bits;
  const std::uint64_t all_ones = (std::uint64_t{1} << format.exponent_bits()) - 1;
  std::uint64_t bits = std::uint64_t{value.negative} << (format.fraction_bits + format.exponent_bits());
  switch (value.kind) {
    case Binary::Kind::zero:
      return bits;
    case Binary::Kind::infinity:
      return bits | (all_ones << format.fraction_bits);
    case Binary::Kind::nan:
      return bits | (all_ones << format.fraction_bits) | (leading >> 1);
    case Binary::Kind::finite:
      break;
  }
  if (value.m < leading) {
    assert(value.m == 0 || value.exponent == format.floor());
    return bits | value.m;
  }
  const int biased = value.exponent + format.bias + format.fraction_bits;
  assert(value.m < 2 * leading && biased >= 1 && static_cast<std::uint64_t>(biased) < all_ones);
  return bits | (static_cast<std::uint64_t>(biased) << format.fraction_bits) | (value.m & (leading - 1));
}

[[gnu::always_inline]] inline float encode_single(const Binary& value) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(encode(value, single_format)));
}

inline Binary Binary::of_float(float value) { return decode(std::bit_cast<std::uint32_t>(value), single_format); }
inline Binary Binary::of_double(double value) { return decode(std::bit_cast<std::uint64_t>(value), double_format); }

inline Binary Binary::of_integer(std::int64_t value) {
  if (value == 0) return zero_of(false);
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return {Kind::finite, negative, magnitude, 0};
}

}  // namespace quentravolis
