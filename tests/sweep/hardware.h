// The sweep's fast reference: the x86-64 hardware, x87 long double (64-bit
// significand, round to nearest even) for the roundings and double for the
// exact steps and the tenths, each result converted to float by the
// hardware. It shares no code with the program, and is fast enough to be
// worked out for every one of the 2^32 bit patterns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace hardware {

// Whether long double is the 64-bit-significand type the roundings need.
#if defined(__x86_64__) || defined(__i386__)
inline constexpr bool extended = std::numeric_limits<long double>::digits == 64;
#else
inline constexpr bool extended = false;
#endif

// The figures in the order frequency, halfwave, lega, fullwave, dir,
// director, space, or the fault word; and whether a rounding came close
// enough to a tie that MPFR should look at the frequency too.
struct Figures {
  std::string_view fault;  // empty when the figures are valid
  std::array<float, 7> value{};
  bool near_tie = false;      // a rounded quotient or product close to a single-precision midpoint
  bool director_tie = false;  // the same for the exact difference of step 5
};

// The figures of one frequency, each step evaluated in long double or
// double and converted to float.
void dimensions(float frequency, Figures& out);

// The figures for the negated frequency: every figure negated, but for a
// director of zero, which is (+0) - (+0) or (-0) - (-0), +0 either way.
void negate(const Figures& positive, Figures& out);

// What the display of one value tells the choice of inputs for MPFR.
struct Ties {
  bool tenths = false;    // ten times a value lies within 2^-20 of a tie
  bool quotient = false;  // so does the 18-digit quotient
};

// The display text into `out` (at least 48 characters); returns its length.
// Below 10^18 ten times the value, exact in double, is rounded to an integer
// by the hardware's own rounding (ties to even); from 10^18 on the magnitude
// is divided by an exact power of ten in long double (the 64-bit rounding)
// and that is rounded to an integer.
std::size_t show(float value, char* out, Ties& ties);

// The text of the negated value: a minus sign before the number, or in
// place of the plus sign of "+INF" and "+NAN". Returns its length.
std::size_t negate_text(std::string_view text, char* out);

}  // namespace hardware
