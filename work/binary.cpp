#include "binary.h"

#include <bit>
#include <cassert>

namespace quentravolis {

int bit_length(u128 value) {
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
Rounded round_nearest_even(const Exact& x, int precision, int min_exponent) {
  assert(precision >= 1 && precision <= 128);
  if (x.m == 0) {
    assert(!x.sticky);
    return {0, min_exponent};
  }
  const int length = bit_length(x.m);
  int shift = length - precision;
  if (x.exponent + shift < min_exponent) shift = min_exponent - x.exponent;

  if (shift <= 0) {
    assert(!x.sticky && "the guard bit must be explicit");
    return {x.m << -shift, x.exponent + shift};
  }

  u128 kept = 0;
  bool above_half = false;
  bool exactly_half = false;
  if (shift < 64) {
    // The usual case, and the cheaper one: every removed bit is in the low word.
    const auto low = static_cast<std::uint64_t>(x.m);
    const std::uint64_t removed = low & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    kept = x.m >> shift;
    above_half = removed > half || (removed == half && x.sticky);
    exactly_half = removed == half && !x.sticky;
  } else if (shift < 128) {
    const u128 removed = x.m & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    kept = x.m >> shift;
    above_half = removed > half || (removed == half && x.sticky);
    exactly_half = removed == half && !x.sticky;
  } else if (shift == 128) {
    const u128 half = u128{1} << 127;
    above_half = x.m > half || (x.m == half && x.sticky);
    exactly_half = x.m == half && !x.sticky;
  }  // a longer shift leaves less than half of the last kept bit

  const bool odd = (kept & 1) != 0;
  if (above_half || (exactly_half && odd)) ++kept;
  int exponent = x.exponent + shift;
  if (precision < 128 && kept == (u128{1} << precision)) {
    kept >>= 1;
    ++exponent;
  }
  return {kept, exponent};
}

Narrowed round_into(const Exact& x, const Format& format) {
  const Rounded value = round_nearest_even(x, format.precision, format.min_exponent);
  // A rounded value has all its bits unless it lies at the smallest exponent.
  const bool overflowed =
      value.m != 0 && value.exponent + format.precision > format.max_exponent;
  return {value, overflowed ? Overflowed::yes : Overflowed::no};
}

float single_from(bool negative, const Rounded& value) {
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

Binary Binary::of_float(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xffu;
  const std::uint32_t fraction = bits & 0x7f'ffffu;
  if (biased == 0xff) return fraction != 0 ? quiet_nan(negative) : infinite(negative);
  if (biased == 0 && fraction == 0) return zero_of(negative);
  if (biased == 0) return {Kind::finite, negative, fraction, -149};
  return {Kind::finite, negative, fraction | (1u << 23), static_cast<int>(biased) - 150};
}

Binary Binary::of_double(double value) {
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

Binary Binary::of_integer(std::int64_t value) {
  if (value == 0) return zero_of(false);
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return {Kind::finite, negative, magnitude, 0};
}

Binary Binary::infinite(bool negative) { return {Kind::infinity, negative, 0, 0}; }
Binary Binary::quiet_nan(bool negative) { return {Kind::nan, negative, 0, 0}; }
Binary Binary::zero_of(bool negative) { return {Kind::zero, negative, 0, 0}; }

Exact exact_product(const Binary& a, const Binary& b) {
  return {u128{a.m} * b.m, a.exponent + b.exponent, false};
}

// Long division carried to 128 quotient bits, at least 64 of them below the
// leading bit, so the guard bit of a 64-bit rounding is always explicit, and
// the remainder becomes sticky. A full 64-bit divisor above the dividend (a
// power of ten beyond 10^27) leaves the first quotient word zero: then a third
// word is taken, or the 64-bit rounding would cut off the remainder unseen.
Exact exact_quotient(const Binary& a, const Binary& b) {
  assert(a.m != 0 && b.m != 0);
  // Halving and the like: a power of two divides exactly.
  if ((b.m & (b.m - 1)) == 0) {
    return {a.m, a.exponent - b.exponent - std::countr_zero(b.m), false};
  }
  // A divisor of at most 32 bits, as every single-precision one is: 64-bit
  // divisions give 32 quotient bits at a time below the first 32 or more.
  if (b.m <= 0xffff'ffffu) {
    const int shift = std::countl_zero(a.m);
    const std::uint64_t dividend = a.m << shift;
    const std::uint64_t high = dividend / b.m;
    std::uint64_t rest = dividend % b.m;
    const std::uint64_t middle = (rest << 32) / b.m;
    rest = (rest << 32) % b.m;
    const std::uint64_t low = (rest << 32) / b.m;
    rest = (rest << 32) % b.m;
    return {(u128{high} << 64) | (middle << 32) | low, a.exponent - shift - 64 - b.exponent,
            rest != 0};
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
Exact exact_difference(const Binary& a, const Binary& b) {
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

}  // namespace quentravolis
