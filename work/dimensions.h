// The antenna's dimensions for one design frequency.
#pragma once

#include <array>
#include <string_view>

#include "console/char_source.h"
#include "soft_float/fault.h"

namespace quentravolis {

// One figure of the set with the name of its field.
struct Figure {
  std::string_view name;
  float value;
};

// Frequency in megahertz, every length in feet, all single precision.
struct Dimensions {
  float frequency = 0;  // as read; echoed on the first result line
  float halfwave = 0;   // driven element, end to end
  float lega = 0;       // each of the driven element's two legs
  float fullwave = 0;   // the wavelength the report shows
  float dir = 0;        // how much shorter the director is; never shown
  float director = 0;   // director, end to end
  float space = 0;      // between the driven element and the director

  // All seven in the order they are computed, the frequency first.
  std::array<Figure, 7> figures() const {
    return {{{"frequency", frequency},
             {"halfwave", halfwave},
             {"lega", lega},
             {"fullwave", fullwave},
             {"dir", dir},
             {"director", director},
             {"space", space}}};
  }
};

// All six figures, each step rounded to a 64-bit significand and then to
// single precision from the stored results before it. A zero frequency is
// division by zero, a not-a-number one an invalid operation, and one tiny
// enough that a length leaves the single range is overflow.
Outcome<Dimensions> compute_dimensions(float frequency);

// Reads the frequency the run designs for: the number read, or, with no
// number typed, not a number, which the computation reports as it reports
// any invalid operand; or the overflow fault of the reader's scaling, which
// the run reports before its heading.
Outcome<float> read_design_frequency(CharSource& in);

}  // namespace quentravolis
