// A length in feet shown in metres to the centimetre, for the web page's
// drawing of the beam.
#pragma once

#include <cstddef>
#include <string_view>

namespace quentravolis {

// A sign, up to 41 integer digits (the largest single-precision length is
// about 1.04e38 m), the point and two decimals.
class MetresText {
 public:
  static constexpr std::size_t capacity = 45;
  std::string_view view() const { return {text_ + start_, capacity - start_}; }

 private:
  friend class MetresTextWriter;
  char text_[capacity] = {};
  std::size_t start_ = capacity;
};

// The exact product of `feet` with 0.3048, rounded to the nearest hundredth
// with ties to even, as fixed-point text with two decimals: "10.05". A set
// sign bit gives a "-", also when the text is "0.00". Infinity and
// not-a-number show as the display shows them: "+INF", "-NAN".
MetresText show_metres(float feet);

}  // namespace quentravolis
