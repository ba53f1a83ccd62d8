// The one rounding routine: every figure, every reading and every display
// rounds through round().
#pragma once

#include <cassert>
#include <cstdint>
#include <limits>

#include "soft_float/exact.h"

namespace quentravolis {

// A magnitude rounded to a precision: m * 2^exponent with m < 2^precision.
// Unless it lies at the floor (zero or subnormal), m has exactly
// `precision` bits.
struct Rounded {
  std::uint64_t m = 0;
  int exponent = 0;
};

enum class RoundingMode : bool {
  nearest_even,  // every operation of the figures and the display
  toward_zero,   // the reader's values from 2^127 on, which never become infinite
};

// A floor that no exponent reaches: rounding to a precision alone.
inline constexpr int no_floor = std::numeric_limits<int>::min() / 2;

// Where the bits that a rounding cuts off lie against one half of the last
// bit it keeps; a sticky remainder below them lifts an exact half above it.
struct CutOff {
  bool above_half = false;
  bool exactly_half = false;
};

template <class Word>
[[gnu::always_inline]] inline CutOff cut_off(Word removed, Word half, bool sticky) {
  return {removed > half || (removed == half && sticky), removed == half && !sticky};
}

// Two roundings in a row are not one rounding. In decimal, with ties to even:
// 1.2349 to four digits is 1.235, and that to three digits is a tie that goes
// to the even 1.24, while 1.2349 to three digits at once is 1.23. Every figure
// of this program is meant to go through both roundings, so each one must be
// exact on its own: it sees only "above half", "exactly half" or "below half"
// of what it cuts off. A remainder that the caller already cut off (a division
// that did not come out even) is carried as `sticky`; without it, 1.23500001
// cut to 1.2350 would look like a tie and go the wrong way.
//
// Rounds x to at most `precision` bits (1 to 64), none of them below
// 2^floor. To nearest, a sticky x must hold at least one bit below the kept
// ones: its guard bit has to be explicit. Inline, as every figure and every
// display runs through it: the 128-bit values stay in registers.
[[gnu::always_inline]] inline Rounded round(const Exact& x, int precision, int floor, RoundingMode mode) {
  assert(precision >= 1 && precision <= 64);
  if (x.m == 0) {
    assert(!x.sticky);
    return {0, floor};
  }
  int shift = bit_length(x.m) - precision;
  if (x.exponent + shift < floor) shift = floor - x.exponent;

  if (shift <= 0) {
    assert((!x.sticky || mode == RoundingMode::toward_zero) && "the guard bit must be explicit");
    return {static_cast<std::uint64_t>(x.m) << -shift, x.exponent + shift};
  }

  std::uint64_t kept = 0;
  CutOff rest;  // a shift beyond 128 leaves less than half of the last kept bit
  if (shift < 64) {
    // The usual case, and the cheaper one: every removed bit is in the low word.
    const auto low = static_cast<std::uint64_t>(x.m);
    kept = static_cast<std::uint64_t>(x.m >> shift);
    rest = cut_off(low & ((std::uint64_t{1} << shift) - 1), std::uint64_t{1} << (shift - 1), x.sticky);
  } else if (shift < 128) {
    kept = static_cast<std::uint64_t>(x.m >> shift);
    rest = cut_off(x.m & ((u128{1} << shift) - 1), u128{1} << (shift - 1), x.sticky);
  } else if (shift == 128) {
    rest = cut_off(x.m, u128{1} << 127, x.sticky);
  }

  const bool odd = (kept & 1) != 0;
  const bool up = (rest.above_half || (rest.exactly_half && odd)) && mode == RoundingMode::nearest_even;
  int exponent = x.exponent + shift;
  if (up) {
    ++kept;
    // A carry out of the top bit (at 64 bits, a wrap to zero) renormalises.
    if (kept == 0 || (precision < 64 && kept == (std::uint64_t{1} << precision))) {
      kept = std::uint64_t{1} << (precision - 1);
      ++exponent;
    }
  }
  return {kept, exponent};
}

// x rounded to nearest, ties to even, at the units' place; the integer must
// fit 64 bits.
[[gnu::always_inline]] inline std::uint64_t round_to_integer(const Exact& x) {
  const Rounded integer = round(x, 64, 0, RoundingMode::nearest_even);
  assert(bit_length(integer.m) + integer.exponent <= 64);
  return integer.m << integer.exponent;
}

}  // namespace quentravolis
