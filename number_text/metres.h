// A length in feet shown in metres to the centimetre, for the web page's
// drawing of the beam.
#pragma once

#include "number_text/backward_text.h"

namespace quentravolis {

// A sign, up to 41 integer digits (the largest single-precision length is
// about 1.04e38 m), the point and two decimals.
using MetresText = BackwardText<45>;

// The exact product of `feet` with 0.3048, rounded to the nearest hundredth
// with ties to even, as fixed-point text with two decimals: "10.05". A set
// sign bit gives a "-", also when the text is "0.00". Infinity and
// not-a-number show as the display shows them: "+INF", "-NAN".
MetresText show_metres(float feet);

}  // namespace quentravolis
