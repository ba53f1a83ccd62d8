/*
 * Does arithmetic on split binary values in two stages. Each operation first settles not-a-number,
 * infinity and zero by kind, then hands finite nonzero operands to an exact integer routine and
 * rounds that result to 64 bits. The single-precision step rounds once more and passes on an
 * earlier fault. No state is shared; a fault travels beside the value, so it must be tested first.
 */
#include "extended.h"

#include <bit>
#include <limits>

namespace quentravolis {
namespace {

using Kind = Binary::Kind;

Outcome<Binary> faulted(Fault fault) { return {{}, fault}; }
Outcome<Binary> value(const Binary& result) { return {result, std::nullopt}; }

// A tiny result can round to zero and keeps its sign: 2^-16446 is half the smallest subnormal, and
// the tie goes to even zero.
Outcome<Binary> extended_from(bool negative, const Exact& exact) {
  const Narrowed narrowed = round_into(exact, extended_format);
  if (narrowed.overflowed == Overflowed::yes) return faulted(Fault::overflow);
  if (narrowed.value.m == 0) return value(Binary::zero_of(negative));
  return value({Kind::finite, negative, static_cast<std::uint64_t>(narrowed.value.m),
                narrowed.value.exponent});
}

bool has_nan(const Binary& a, const Binary& b) { return a.kind == Kind::nan || b.kind == Kind::nan; }

// Orders two finite nonzero magnitudes: negative, zero or positive.
int compare_magnitudes(const Binary& a, const Binary& b) {
  // One past the leading bit's exponent: 3 * 2^0 gives 2 and 1 * 2^2 gives 3, so the second is
  // larger.
  const int top_a = a.exponent + bit_length(a.m);
  const int top_b = b.exponent + bit_length(b.m);
  if (top_a != top_b) return top_a < top_b ? -1 : 1;
  // With equal tops, left-aligning makes the significands comparable: 3 * 2^0 and 6 * 2^-1 come
  // out equal.
  const std::uint64_t aligned_a = a.m << std::countl_zero(a.m);
  const std::uint64_t aligned_b = b.m << std::countl_zero(b.m);
  if (aligned_a == aligned_b) return 0;
  return aligned_a < aligned_b ? -1 : 1;
}

// |a| + |b| for finite nonzero operands, aligned as exact_difference does.
Exact exact_sum(const Binary& a, const Binary& b) {
  const Binary& large = compare_magnitudes(a, b) >= 0 ? a : b;
  const Binary& small = &large == &a ? b : a;
  // The larger operand fills exactly 126 bits, so the sum stays below 2^127 and cannot overflow.
  // At least 62 bits lie below a 64-bit rounding, which keeps the guard bit explicit.
  const int bottom = large.exponent + bit_length(large.m) - 126;
  const u128 base = u128{large.m} << (large.exponent - bottom);
  if (small.exponent >= bottom) {
    return {base + (u128{small.m} << (small.exponent - bottom)), bottom, false};
  }
  const int drop = bottom - small.exponent;
  if (drop < 64) {
    const bool cut = (u128{small.m} & ((u128{1} << drop) - 1)) != 0;
    // Cut bits only raise the true sum within the last unit, so nothing is taken off, unlike in a
    // difference.
    return {base + (u128{small.m} >> drop), bottom, cut};
  }
  return {base, bottom, true};
}

}  // namespace

Outcome<Binary> extended_quotient(const Binary& a, const Binary& b) {
  const bool negative = a.negative != b.negative;
  if (has_nan(a, b)) return faulted(Fault::invalid_operation);
  if (a.kind == Kind::infinity && b.kind == Kind::infinity) return faulted(Fault::invalid_operation);
  if (a.kind == Kind::zero && b.kind == Kind::zero) return faulted(Fault::invalid_operation);
  if (a.kind == Kind::infinity) return value(Binary::infinite(negative));
  // Zero and infinite dividends have already returned, so this is a finite nonzero value over
  // zero.
  if (b.kind == Kind::zero) return faulted(Fault::divide_by_zero);
  if (a.kind == Kind::zero || b.kind == Kind::infinity) return value(Binary::zero_of(negative));
  return extended_from(negative, exact_quotient(a, b));
}

Outcome<Binary> extended_product(const Binary& a, const Binary& b) {
  const bool negative = a.negative != b.negative;
  if (has_nan(a, b)) return faulted(Fault::invalid_operation);
  const bool infinite = a.kind == Kind::infinity || b.kind == Kind::infinity;
  const bool zero = a.kind == Kind::zero || b.kind == Kind::zero;
  if (infinite && zero) return faulted(Fault::invalid_operation);
  if (infinite) return value(Binary::infinite(negative));
  if (zero) return value(Binary::zero_of(negative));
  return extended_from(negative, exact_product(a, b));
}

Outcome<Binary> extended_difference(const Binary& a, const Binary& b) {
  if (has_nan(a, b)) return faulted(Fault::invalid_operation);
  if (a.kind == Kind::infinity && b.kind == Kind::infinity) {
    if (a.negative == b.negative) return faulted(Fault::invalid_operation);
    return value(a);
  }
  if (a.kind == Kind::infinity) return value(a);
  if (b.kind == Kind::infinity) return value(Binary::infinite(!b.negative));
  if (a.kind == Kind::zero && b.kind == Kind::zero) {
    // Rounding to nearest, only (-0) - (+0) keeps a minus sign.
    return value(Binary::zero_of(a.negative && !b.negative));
  }
  if (b.kind == Kind::zero) return value(a);
  if (a.kind == Kind::zero) return value({b.kind, !b.negative, b.m, b.exponent});

  // Opposite signs add magnitudes under a's sign: 3 - (-2) is 5, and -3 - 2 is -5.
  if (a.negative != b.negative) return extended_from(a.negative, exact_sum(a, b));
  const int order = compare_magnitudes(a, b);
  if (order == 0) return value(Binary::zero_of(false));
  if (order > 0) return extended_from(a.negative, exact_difference(a, b));
  // The larger magnitude must come first, so the operands swap and the sign flips: 2 - 5 becomes
  // -(5 - 2).
  return extended_from(!a.negative, exact_difference(b, a));
}

Outcome<float> single_of(const Binary& extended) {
  const bool negative = extended.negative;
  switch (extended.kind) {
    case Kind::zero:
      return {negative ? -0.0f : 0.0f, std::nullopt};
    case Kind::infinity:
      return {negative ? -std::numeric_limits<float>::infinity()
                       : std::numeric_limits<float>::infinity(),
              std::nullopt};
    case Kind::nan:
      return {std::bit_cast<float>(negative ? 0xffc0'0000u : 0x7fc0'0000u), std::nullopt};
    case Kind::finite:
      break;
  }
  const Narrowed narrowed = round_into({extended.m, extended.exponent, false}, single_format);
  // Rounding up can itself overflow: (2^25 - 1) * 2^103 ties to 2^128.
  if (narrowed.overflowed == Overflowed::yes) return {0.0f, Fault::overflow};
  return {single_from(negative, narrowed.value), std::nullopt};
}

Outcome<float> single_of(const Outcome<Binary>& extended) {
  if (extended.fault) return {0.0f, extended.fault};
  return single_of(extended.value);
}

}  // namespace quentravolis
