// The antenna's dimensions for one design frequency.
#pragma once

#include "fault.h"

namespace quentravolis {

// Frequency in megahertz, every length in feet, all single precision.
struct Dimensions {
  float frequency = 0;  // as read; echoed on the first result line
  float halfwave = 0;   // driven element, end to end
  float lega = 0;       // each of the driven element's two legs
  float fullwave = 0;   // the wavelength the report shows
  float dir = 0;        // how much shorter the director is; never shown
  float director = 0;   // director, end to end
  float space = 0;      // between the driven element and the director
};

// All six figures, each step rounded to a 64-bit significand and then to
// single precision from the stored results before it. A zero frequency is
// division by zero, a not-a-number one an invalid operation, and one tiny
// enough that a length leaves the single range is overflow.
Outcome<Dimensions> compute_dimensions(float frequency);

}  // namespace quentravolis
