// Showing a single-precision value with one decimal.
#pragma once

#include "number_text/backward_text.h"

namespace quentravolis {

// The integer digits of the largest single-precision value, about 3.4e38.
inline constexpr int max_integer_digits = 39;

// A number's text: a sign, the integer digits, the point and one decimal.
using NumberText = BackwardText<1 + max_integer_digits + 2>;

// Fixed-point with exactly one decimal, never an exponent. Below 10^18 the
// text is exact: ten times the value rounded to an integer, ties to even.
// From 10^18 on only 18 significant digits carry the value and the rest of
// the integer digits are zeros. Infinity and not-a-number always show their
// sign: "+INF", "-NAN".
NumberText show_number(float value);

}  // namespace quentravolis
