// The binary formats that values pass through, and rounding into one.
//
// Every figure is produced the way a 64-bit-significand floating-point unit
// produces it: the exact result of an operation is rounded to the extended
// format (64 significant bits, a 15-bit exponent), and that value is rounded
// again to single precision. Both roundings are done in integer arithmetic,
// so the bits are the same on every machine whatever its `long double` is.
#pragma once

#include <bit>
#include <optional>

#include "soft_float/exact.h"
#include "soft_float/fault.h"
#include "soft_float/round.h"

namespace quentravolis {

struct Format {
  int fraction_bits;  // the stored bits below the leading one
  int bias;           // of the stored exponent

  constexpr int precision() const { return fraction_bits + 1; }
  constexpr int exponent_bits() const { return static_cast<int>(std::bit_width(static_cast<unsigned>(bias))) + 1; }
  // The exponent of the smallest subnormal: no rounding into the format
  // keeps a bit below it.
  constexpr int floor() const { return 1 - bias - fraction_bits; }
  // Every finite value lies below 2^max_exponent().
  constexpr int max_exponent() const { return bias + 1; }
};

inline constexpr Format single_format{23, 127};
inline constexpr Format double_format{52, 1023};
// Its leading bit is stored too, so its precision is 64 bits.
inline constexpr Format extended_format{63, 16383};

static_assert(single_format.floor() == -149 && single_format.max_exponent() == 128);
static_assert(double_format.exponent_bits() == 11 && double_format.floor() == -1074);
static_assert(extended_format.precision() == 64 && extended_format.floor() == -16445);

// Rounds an exact magnitude to nearest, ties to even, into `format`; a
// result beyond the format's range is the overflow fault, not infinity.
[[gnu::always_inline]] inline Outcome<Rounded> round_to_format(const Exact& x, const Format& format) {
  const Rounded value = round(x, format.precision(), format.floor(), RoundingMode::nearest_even);
  // A rounded value has all its bits unless it lies at the floor.
  const bool overflowed = value.m != 0 && value.exponent + format.precision() > format.max_exponent();
  return {value, overflowed ? std::optional<Fault>(Fault::overflow) : std::nullopt};
}

}  // namespace quentravolis
