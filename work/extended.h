// Operations of a 64-bit-significand floating-point unit, done exactly.
//
// Each operation takes its operands at their exact values, rounds the exact
// result once to the extended format and reports the faults such a unit
// raises: an invalid operation first, then division by zero, then overflow.
// Underflow and inexact results are not faults.
#pragma once

#include <bit>
#include <limits>

#include "binary.h"
#include "fault.h"

namespace quentravolis {

inline Outcome<Binary> extended_quotient(const Binary& a, const Binary& b);
inline Outcome<Binary> extended_product(const Binary& a, const Binary& b);
inline Outcome<Binary> extended_difference(const Binary& a, const Binary& b);

// Rounds an extended value to single precision, to nearest with ties to
// even; a finite value that no longer fits is the overflow fault.
inline Outcome<float> single_of(const Binary& extended);

// Both roundings of one step of the figures: extended first, then single.
inline Outcome<float> single_of(const Outcome<Binary>& extended);

// Defined here so that a chain of steps compiles to one piece of code, with
// the constant operands folded in.
namespace detail {

using Kind = Binary::Kind;

inline Outcome<Binary> faulted(Fault fault) { return {{}, fault}; }
inline Outcome<Binary> value(const Binary& result) { return {result, std::nullopt}; }

[[gnu::always_inline]] inline Outcome<Binary> extended_from(bool negative, const Exact& exact) {
  const Narrowed narrowed = round_into(exact, extended_format);
  if (narrowed.overflowed == Overflowed::yes) return faulted(Fault::overflow);
  if (narrowed.value.m == 0) return value(Binary::zero_of(negative));
  return value({Kind::finite, negative, static_cast<std::uint64_t>(narrowed.value.m),
                narrowed.value.exponent});
}

inline bool has_nan(const Binary& a, const Binary& b) { return a.kind == Kind::nan || b.kind == Kind::nan; }

// Orders two finite nonzero magnitudes: negative, zero or positive.
[[gnu::always_inline]] inline int compare_magnitudes(const Binary& a, const Binary& b) {
  const int top_a = a.exponent + bit_length(a.m);
  const int top_b = b.exponent + bit_length(b.m);
  if (top_a != top_b) return top_a < top_b ? -1 : 1;
  const std::uint64_t aligned_a = a.m << std::countl_zero(a.m);
  const std::uint64_t aligned_b = b.m << std::countl_zero(b.m);
  if (aligned_a == aligned_b) return 0;
  return aligned_a < aligned_b ? -1 : 1;
}

// |a| + |b| for finite nonzero operands, aligned as exact_difference does.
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

}  // namespace detail

[[gnu::always_inline]] inline Outcome<Binary> extended_quotient(const Binary& a, const Binary& b) {
  const bool negative = a.negative != b.negative;
  if (detail::has_nan(a, b)) return detail::faulted(Fault::invalid_operation);
  if (a.kind == Binary::Kind::infinity && b.kind == Binary::Kind::infinity) return detail::faulted(Fault::invalid_operation);
  if (a.kind == Binary::Kind::zero && b.kind == Binary::Kind::zero) return detail::faulted(Fault::invalid_operation);
  if (a.kind == Binary::Kind::infinity) return detail::value(Binary::infinite(negative));
  if (b.kind == Binary::Kind::zero) return detail::faulted(Fault::divide_by_zero);
  if (a.kind == Binary::Kind::zero || b.kind == Binary::Kind::infinity) return detail::value(Binary::zero_of(negative));
  return detail::extended_from(negative, exact_quotient(a, b));
}

[[gnu::always_inline]] inline Outcome<Binary> extended_product(const Binary& a, const Binary& b) {
  const bool negative = a.negative != b.negative;
  if (detail::has_nan(a, b)) return detail::faulted(Fault::invalid_operation);
  const bool infinite = a.kind == Binary::Kind::infinity || b.kind == Binary::Kind::infinity;
  const bool zero = a.kind == Binary::Kind::zero || b.kind == Binary::Kind::zero;
  if (infinite && zero) return detail::faulted(Fault::invalid_operation);
  if (infinite) return detail::value(Binary::infinite(negative));
  if (zero) return detail::value(Binary::zero_of(negative));
  return detail::extended_from(negative, exact_product(a, b));
}

[[gnu::always_inline]] inline Outcome<Binary> extended_difference(const Binary& a, const Binary& b) {
  if (detail::has_nan(a, b)) return detail::faulted(Fault::invalid_operation);
  if (a.kind == Binary::Kind::infinity && b.kind == Binary::Kind::infinity) {
    if (a.negative == b.negative) return detail::faulted(Fault::invalid_operation);
    return detail::value(a);
  }
  if (a.kind == Binary::Kind::infinity) return detail::value(a);
  if (b.kind == Binary::Kind::infinity) return detail::value(Binary::infinite(!b.negative));
  if (a.kind == Binary::Kind::zero && b.kind == Binary::Kind::zero) {
    // Rounding to nearest, only (-0) - (+0) keeps a minus sign.
    return detail::value(Binary::zero_of(a.negative && !b.negative));
  }
  if (b.kind == Binary::Kind::zero) return detail::value(a);
  if (a.kind == Binary::Kind::zero) return detail::value({b.kind, !b.negative, b.m, b.exponent});

  if (a.negative != b.negative) return detail::extended_from(a.negative, detail::exact_sum(a, b));
  const int order = detail::compare_magnitudes(a, b);
  if (order == 0) return detail::value(Binary::zero_of(false));
  if (order > 0) return detail::extended_from(a.negative, exact_difference(a, b));
  return detail::extended_from(!a.negative, exact_difference(b, a));
}

[[gnu::always_inline]] inline Outcome<float> single_of(const Binary& extended) {
  const bool negative = extended.negative;
  switch (extended.kind) {
    case Binary::Kind::zero:
      return {negative ? -0.0f : 0.0f, std::nullopt};
    case Binary::Kind::infinity:
      return {negative ? -std::numeric_limits<float>::infinity()
                       : std::numeric_limits<float>::infinity(),
              std::nullopt};
    case Binary::Kind::nan:
      return {std::bit_cast<float>(negative ? 0xffc0'0000u : 0x7fc0'0000u), std::nullopt};
    case Binary::Kind::finite:
      break;
  }
  const Narrowed narrowed = round_into({extended.m, extended.exponent, false}, single_format);
  if (narrowed.overflowed == Overflowed::yes) return {0.0f, Fault::overflow};
  return {single_from(negative, narrowed.value), std::nullopt};
}

[[gnu::always_inline]] inline Outcome<float> single_of(const Outcome<Binary>& extended) {
  if (extended.fault) return {0.0f, extended.fault};
  return single_of(extended.value);
}

}  // namespace quentravolis
