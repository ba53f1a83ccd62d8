// The operations of a 64-bit-significand floating-point unit, done exactly,
// and its store of a result to single precision.
//
// Each operation takes its operands at their exact values, rounds the exact
// result once to the extended format and reports the faults such a unit
// raises: an invalid operation first, then division by zero, then overflow.
// Underflow and inexact results are not faults. Everything is inline, so
// that a chain of steps compiles to one piece of code with the constant
// operands folded in.
#pragma once

#include <optional>

#include "soft_float/binary.h"
#include "soft_float/exact_operations.h"
#include "soft_float/fault.h"
#include "soft_float/format.h"

namespace quentravolis {
namespace detail {

inline Outcome<Binary> faulted(Fault fault) { return {{}, fault}; }
inline Outcome<Binary> value(const Binary& result) { return {result, std::nullopt}; }
inline bool has_nan(const Binary& a, const Binary& b) {
  return a.kind == Binary::Kind::nan || b.kind == Binary::Kind::nan;
}

}  // namespace detail

// An exact result with its sign, rounded to the extended format; beyond its
// range it is the overflow fault.
[[gnu::always_inline]] inline Outcome<Binary> round_to_extended(bool negative, const Exact& exact) {
  const Outcome<Rounded> rounded = round_to_format(exact, extended_format);
  if (rounded.fault) return detail::faulted(*rounded.fault);
  if (rounded.value.m == 0) return detail::value(Binary::zero_of(negative));
  return detail::value({Binary::Kind::finite, negative, rounded.value.m, rounded.value.exponent});
}

// a / b. Not-a-number, 0/0 and infinity/infinity are invalid, a finite
// nonzero value over zero divides by zero.
[[gnu::always_inline]] inline Outcome<Binary> extended_quotient(const Binary& a, const Binary& b) {
  using Kind = Binary::Kind;
  const bool negative = a.negative != b.negative;
  if (detail::has_nan(a, b)) return detail::faulted(Fault::invalid_operation);
  if (a.kind == Kind::infinity && b.kind == Kind::infinity) return detail::faulted(Fault::invalid_operation);
  if (a.kind == Kind::zero && b.kind == Kind::zero) return detail::faulted(Fault::invalid_operation);
  if (a.kind == Kind::infinity) return detail::value(Binary::infinite(negative));
  if (b.kind == Kind::zero) return detail::faulted(Fault::divide_by_zero);
  if (a.kind == Kind::zero || b.kind == Kind::infinity) return detail::value(Binary::zero_of(negative));
  return round_to_extended(negative, exact_quotient(a, b));
}

// a * b. Not-a-number and infinity times zero are invalid.
[[gnu::always_inline]] inline Outcome<Binary> extended_product(const Binary& a, const Binary& b) {
  using Kind = Binary::Kind;
  const bool negative = a.negative != b.negative;
  if (detail::has_nan(a, b)) return detail::faulted(Fault::invalid_operation);
  const bool infinite = a.kind == Kind::infinity || b.kind == Kind::infinity;
  const bool zero = a.kind == Kind::zero || b.kind == Kind::zero;
  if (infinite && zero) return detail::faulted(Fault::invalid_operation);
  if (infinite) return detail::value(Binary::infinite(negative));
  if (zero) return detail::value(Binary::zero_of(negative));
  return round_to_extended(negative, exact_product(a, b));
}

// a - b. Not-a-number and the difference of like infinities are invalid; an
// exact zero is +0 unless both operands make it -0.
[[gnu::always_inline]] inline Outcome<Binary> extended_difference(const Binary& a, const Binary& b) {
  using Kind = Binary::Kind;
  if (detail::has_nan(a, b)) return detail::faulted(Fault::invalid_operation);
  if (a.kind == Kind::infinity && b.kind == Kind::infinity) {
    if (a.negative == b.negative) return detail::faulted(Fault::invalid_operation);
    return detail::value(a);
  }
  if (a.kind == Kind::infinity) return detail::value(a);
  if (b.kind == Kind::infinity) return detail::value(Binary::infinite(!b.negative));
  if (a.kind == Kind::zero && b.kind == Kind::zero) {
    // Rounding to nearest, only (-0) - (+0) keeps a minus sign.
    return detail::value(Binary::zero_of(a.negative && !b.negative));
  }
  if (b.kind == Kind::zero) return detail::value(a);
  if (a.kind == Kind::zero) return detail::value({b.kind, !b.negative, b.m, b.exponent});

  if (a.negative != b.negative) return round_to_extended(a.negative, exact_sum(a, b));
  const int order = compare_magnitudes(a, b);
  if (order == 0) return detail::value(Binary::zero_of(false));
  if (order > 0) return round_to_extended(a.negative, exact_difference(a, b));
  return round_to_extended(!a.negative, exact_difference(b, a));
}

// An extended value stored to single precision, to nearest with ties to
// even; a finite value that no longer fits is the overflow fault.
[[gnu::always_inline]] inline Outcome<float> round_to_single(const Binary& extended) {
  if (extended.kind != Binary::Kind::finite) return {encode_single(extended), std::nullopt};
  const Outcome<Rounded> rounded = round_to_format({extended.m, extended.exponent, false}, single_format);
  if (rounded.fault) return {0.0f, rounded.fault};
  return {encode_single({Binary::Kind::finite, extended.negative, rounded.value.m, rounded.value.exponent}),
          std::nullopt};
}

// One step of the figures: the operation's result stored to single
// precision, or the fault that the operation raised.
[[gnu::always_inline]] inline Outcome<float> round_result_to_single(const Outcome<Binary>& result) {
  if (result.fault) return {0.0f, result.fault};
  return round_to_single(result.value);
}

}  // namespace quentravolis
