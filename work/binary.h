// Exact binary arithmetic for the program's figures.
//
// Every figure is produced the way a 64-bit-significand floating-point unit
// produces it: the exact result of an operation is rounded to a 64-bit
// significand (the extended format, with its exponent range), and that value
// is rounded again to single precision. Both roundings are done here in
// integer arithmetic, so the bits are the same on every machine whatever its
// `long double` is.
#pragma once

#include <bit>
#include <cassert>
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
  std::uint64_t m = 0;
  int exponent = 0;
};

// Rounds x to nearest, ties to even, keeping at most `precision` bits (1 to
// 64) and no bit below 2^min_exponent. With a sticky bit, m must hold at
// least one bit below the kept ones: the guard bit has to be explicit.
inline Rounded round_nearest_even(const Exact& x, int precision, int min_exponent);

// A value in one of the binary formats, split into its parts.
struct Binary {
  enum class Kind : std::uint8_t { zero, finite, infinity, nan };
  Kind kind = Kind::zero;
  bool negative = false;
  std::uint64_t m = 0;  // finite only: the significand, an integer
  int exponent = 0;     // finite only: the value is m * 2^exponent

  static inline Binary of_float(float value);
  static inline Binary of_double(double value);
  static inline Binary of_integer(std::int64_t value);
  static Binary infinite(bool negative) { return {Kind::infinity, negative, 0, 0}; }
  static Binary quiet_nan(bool negative) { return {Kind::nan, negative, 0, 0}; }
  static Binary zero_of(bool negative) { return {Kind::zero, negative, 0, 0}; }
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
inline Narrowed round_into(const Exact& x, const Format& format);

// Assembles a single-precision value from a rounded magnitude that fits.
inline float single_from(bool negative, const Rounded& value);

// Exact results of the basic operations on finite nonzero operands; the
// caller applies the sign and handles zero, infinity and not-a-number.
inline Exact exact_product(const Binary& a, const Binary& b);
inline Exact exact_quotient(const Binary& a, const Binary& b);
// |a| - |b| for |a| > |b|.
inline Exact exact_difference(const Binary& a, const Binary& b);

inline int bit_length(u128 value);

// The definitions are here, not in a source file of their own, because every
// figure and every display runs through them many times: inlined, the 128-bit
// values stay in registers.

inline int bit_length(u128 value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// Two roundings in a row are not one rounding. In decimal, with ties to even:
// 1.2349 to four digits is 1.235, and that to three digits is a tie that goes
// to the even 1.24, while 1.2349 to three digits at once is 1.23. Every figure
// of this program is meant to go through both roundings, so each one must be
// exact on its own: it sees only "above half", "exactly half" or "below half"
// of what it cuts off. A remainder that the caller already cut off (a division
// that did not come out even) is carried as `sticky`; without it, 1.23500001
// cut to 1.2350 would look like a tie and go the wrong way.
[[gnu::always_inline]] inline Rounded round_nearest_even(const Exact& x, int precision, int min_exponent) {
  assert(precision >= 1 && precision <= 64);
  if (x.m == 0) {
    assert(!x.sticky);
    return {0, min_exponent};
  }
  const int length = bit_length(x.m);
  int shift = length - precision;
  if (x.exponent + shift < min_exponent) shift = min_exponent - x.exponent;

  if (shift <= 0) {
    assert(!x.sticky && "the guard bit must be explicit");
    return {static_cast<std::uint64_t>(x.m) << -shift, x.exponent + shift};
  }

  std::uint64_t kept = 0;
  bool above_half = false;
  bool exactly_half = false;
  if (shift < 64) {
    // The usual case, and the cheaper one: every removed bit is in the low word.
    const auto low = static_cast<std::uint64_t>(x.m);
    const std::uint64_t removed = low & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    kept = static_cast<std::uint64_t>(x.m >> shift);
    above_half = removed > half || (removed == half && x.sticky);
    exactly_half = removed == half && !x.sticky;
  } else if (shift < 128) {
    const u128 removed = x.m & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    kept = static_cast<std::uint64_t>(x.m >> shift);
    above_half = removed > half || (removed == half && x.sticky);
    exactly_half = removed == half && !x.sticky;
  } else if (shift == 128) {
    const u128 half = u128{1} << 127;
    above_half = x.m > half || (x.m == half && x.sticky);
    exactly_half = x.m == half && !x.sticky;
  }  // a longer shift leaves less than half of the last kept bit

  const bool odd = (kept & 1) != 0;
  int exponent = x.exponent + shift;
  if (above_half || (exactly_half && odd)) {
    ++kept;
    // A carry out of the top bit (at 64 bits, a wrap to zero) renormalises.
    if (kept == 0 || (precision < 64 && kept == (std::uint64_t{1} << precision))) {
      kept = std::uint64_t{1} << (precision - 1);
      ++exponent;
    }
  }
  return {kept, exponent};
}

[[gnu::always_inline]] inline Narrowed round_into(const Exact& x, const Format& format) {
  const Rounded value = round_nearest_even(x, format.precision, format.min_exponent);
  // A rounded value has all its bits unless it lies at the smallest exponent.
  const bool overflowed =
      value.m != 0 && value.exponent + format.precision > format.max_exponent;
  return {value, overflowed ? Overflowed::yes : Overflowed::no};
}

inline float single_from(bool negative, const Rounded& value) {
  std::uint32_t bits = negative ? 0x8000'0000u : 0u;
  if (value.m != 0) {
    const auto m = static_cast<std::uint32_t>(value.m);
    if (m >= (1u << 23)) {
      const auto biased = static_cast<std::uint32_t>(value.exponent + 150);
      assert(biased >= 1 && biased <= 254);
      bits |= (biased << 23) | (m & 0x7f'ffffu);
    } else {
      assert(value.exponent == single_format.min_exponent);
      bits |= m;
    }
  }
  return std::bit_cast<float>(bits);
}

inline Binary Binary::of_float(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xffu;
  const std::uint32_t fraction = bits & 0x7f'ffffu;
  if (biased == 0xff) return fraction != 0 ? quiet_nan(negative) : infinite(negative);
  if (biased == 0 && fraction == 0) return zero_of(negative);
  if (biased == 0) return {Kind::finite, negative, fraction, -149};
  return {Kind::finite, negative, fraction | (1u << 23), static_cast<int>(biased) - 150};
}

[[gnu::always_inline]] inline Exact exact_product(const Binary& a, const Binary& b) {
  // Doubling and the like: a power of two only moves the exponent, and the
  // result stays in one word.
  if ((b.m & (b.m - 1)) == 0) return {a.m, a.exponent + b.exponent + std::countr_zero(b.m), false};
  return {u128{a.m} * b.m, a.exponent + b.exponent, false};
}

// Long division carried to 128 quotient bits, at least 64 of them below the
// leading bit, so the guard bit of a 64-bit rounding is always explicit, and
// the remainder becomes sticky. A full 64-bit divisor above the dividend (a
// power of ten beyond 10^27) leaves the first quotient word zero: then a third
// word is taken, or the 64-bit rounding would cut off the remainder unseen.
[[gnu::always_inline]] inline Exact exact_quotient(const Binary& a, const Binary& b) {
  assert(a.m != 0 && b.m != 0);
  // Halving and the like: a power of two divides exactly.
  if ((b.m & (b.m - 1)) == 0) {
    return {a.m, a.exponent - b.exponent - std::countr_zero(b.m), false};
  }
  // A divisor below 2^31, as every single-precision one is: two 64-bit
  // divisions give the quotient's first 33 or more bits and then as many
  // again, at least 66 in all.
  if (b.m < (std::uint64_t{1} << 31)) {
    const int a_shift = std::countl_zero(a.m);
    const int b_shift = std::countl_zero(b.m);
    const std::uint64_t dividend = a.m << a_shift;
    const std::uint64_t high = dividend / b.m;
    const std::uint64_t rest = (dividend % b.m) << b_shift;
    const std::uint64_t low = rest / b.m;
    return {(u128{high} << b_shift) | low, a.exponent - a_shift - b_shift - b.exponent, rest % b.m != 0};
  }
  const u128 dividend = u128{a.m} << std::countl_zero(a.m);
  const int dividend_shift = std::countl_zero(a.m);
  const u128 high = dividend / b.m;
  const u128 rest = dividend % b.m;
  const u128 low_dividend = rest << 64;
  const u128 low = low_dividend / b.m;
  const u128 low_rest = low_dividend % b.m;
  if (high == 0) {
    const u128 next_dividend = low_rest << 64;
    return {(low << 64) | (next_dividend / b.m), a.exponent - dividend_shift - 128 - b.exponent,
            next_dividend % b.m != 0};
  }
  return {(high << 64) | low, a.exponent - dividend_shift - 64 - b.exponent, low_rest != 0};
}

// Aligns the smaller operand to the larger one within 128 bits. When it lies
// entirely below that window, it only lowers the difference by less than one
// unit of the window's last bit: one unit comes off and the rest is sticky.
[[gnu::always_inline]] inline Exact exact_difference(const Binary& a, const Binary& b) {
  // Operands close in scale, as most are, are exact in one aligned word.
  const int gap = a.exponent - b.exponent;
  if (gap >= 0 && gap < 64 && std::countl_zero(a.m) >= gap) {
    return {(a.m << gap) - b.m, b.exponent, false};
  }
  if (gap < 0 && gap > -64 && std::countl_zero(b.m) >= -gap) {
    return {a.m - (b.m << -gap), a.exponent, false};
  }
  const int top_a = a.exponent + bit_length(a.m);
  const int bottom = top_a - 127;
  const u128 large = u128{a.m} << (a.exponent - bottom);
  if (b.exponent >= bottom) {
    return {large - (u128{b.m} << (b.exponent - bottom)), bottom, false};
  }
  const int drop = bottom - b.exponent;
  if (drop < 64) {
    const u128 aligned = u128{b.m} >> drop;
    const bool cut = (u128{b.m} & ((u128{1} << drop) - 1)) != 0;
    return {large - aligned - (cut ? 1 : 0), bottom, cut};
  }
  return {large - 1, bottom, true};
}

inline Binary Binary::of_double(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const std::uint64_t biased = (bits >> 52) & 0x7ffu;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) return fraction != 0 ? quiet_nan(negative) : infinite(negative);
  if (biased == 0 && fraction == 0) return zero_of(negative);
  if (biased == 0) return {Kind::finite, negative, fraction, -1074};
  return {Kind::finite, negative, fraction | (std::uint64_t{1} << 52),
          static_cast<int>(biased) - 1075};
}

inline Binary Binary::of_integer(std::int64_t value) {
  if (value == 0) return zero_of(false);
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return {Kind::finite, negative, magnitude, 0};
}

}  // namespace quentravolis
