// Showing a single-precision value with one decimal.
#pragma once

#include <cstddef>
#include <string_view>

namespace quentravolis {

// The integer digits of the largest single-precision value, about 3.4e38.
inline constexpr int max_integer_digits = 39;

// A number's text in a buffer of its own: a sign, the integer digits, the
// point and one decimal.
class NumberText {
 public:
  static constexpr std::size_t capacity = 1 + max_integer_digits + 2;
  std::string_view view() const { return {text_ + start_, capacity - start_}; }

 private:
  friend class NumberTextWriter;
  char text_[capacity] = {};
  std::size_t start_ = capacity;
};

// Fixed-point with exactly one decimal, never an exponent. Below 10^18 the
// text is exact: ten times the value rounded to an integer, ties to even.
// From 10^18 on only 18 significant digits carry the value and the rest of
// the integer digits are zeros. Infinity and not-a-number always show their
// sign: "+INF", "-NAN".
NumberText show_number(float value);

}  // namespace quentravolis
