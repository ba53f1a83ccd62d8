// The exact results of the basic operations on finite nonzero magnitudes.
// Signs, zeros, infinities and not-a-number are the caller's (extended.h);
// what cannot be held exactly within 128 bits is carried as a sticky bit.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

#include "soft_float/binary.h"
#include "soft_float/exact.h"

namespace quentravolis {

// Orders |a| and |b|: negative, zero or positive.
[[gnu::always_inline]] inline int compare_magnitudes(const Binary& a, const Binary& b) {
  const int top_a = a.exponent + bit_length(a.m);
  const int top_b = b.exponent + bit_length(b.m);
  if (top_a != top_b) return top_a < top_b ? -1 : 1;
  const std::uint64_t aligned_a = a.m << std::countl_zero(a.m);
  const std::uint64_t aligned_b = b.m << std::countl_zero(b.m);
  if (aligned_a == aligned_b) return 0;
  return aligned_a < aligned_b ? -1 : 1;
}

// |a| + |b|, the larger aligned to the top of 127 bits (one spare for the
// carry). Bits of the smaller one that fall below that window are sticky.
[[gnu::always_inline]] inline Exact exact_sum(const Binary& a, const Binary& b) {
  const Binary& large = compare_magnitudes(a, b) >= 0 ? a : b;
  const Binary& small = &large == &a ? b : a;
  const int bottom = large.exponent + bit_length(large.m) - 126;
  const u128 base = u128{large.m} << (large.exponent - bottom);
  if (small.exponent >= bottom) {
    return {base + (u128{small.m} << (small.exponent - bottom)), bottom, false};
  }
  const int drop = bottom - small.exponent;
  if (drop < 64) {
    const bool cut = (u128{small.m} & ((u128{1} << drop) - 1)) != 0;
    return {base + (u128{small.m} >> drop), bottom, cut};
  }
  return {base, bottom, true};
}

// |a| - |b| for |a| > |b|, a aligned to the top of 128 bits. When b reaches
// below that window it lowers the difference by less than one unit of the
// window's last bit there: one unit comes off and the rest is sticky.
[[gnu::always_inline]] inline Exact exact_difference(const Binary& a, const Binary& b) {
  // Operands close in scale, as most are, are exact in one aligned word.
  const int gap = a.exponent - b.exponent;
  if (gap >= 0 && gap < 64 && std::countl_zero(a.m) >= gap) {
    return {(a.m << gap) - b.m, b.exponent, false};
  }
  if (gap < 0 && gap > -64 && std::countl_zero(b.m) >= -gap) {
    return {a.m - (b.m << -gap), a.exponent, false};
  }
  const int bottom = a.exponent + bit_length(a.m) - 127;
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

// |a| * |b|, always exact in 128 bits.
[[gnu::always_inline]] inline Exact exact_product(const Binary& a, const Binary& b) {
  // Doubling and the like: a power of two only moves the exponent, and the
  // result stays in one word.
  if ((b.m & (b.m - 1)) == 0) return {a.m, a.exponent + b.exponent + std::countr_zero(b.m), false};
  return {u128{a.m} * b.m, a.exponent + b.exponent, false};
}

// |a| / |b|: long division carried to 128 quotient bits, at least 64 of them
// below the leading bit, so the guard bit of a 64-bit rounding is always
// explicit, and the remainder becomes sticky. A full 64-bit divisor above the
// dividend (a power of ten beyond 10^27) leaves the first quotient word zero:
// then a third word is taken, or the 64-bit rounding would cut off the
// remainder unseen.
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
  const int dividend_shift = std::countl_zero(a.m);
  const u128 dividend = u128{a.m} << dividend_shift;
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

}  // namespace quentravolis
