// Operations of a 64-bit-significand floating-point unit, done exactly.
//
// Each operation takes its operands at their exact values, rounds the exact
// result once to the extended format and reports the faults such a unit
// raises: an invalid operation first, then division by zero, then overflow.
// Underflow and inexact results are not faults.
#pragma once

#include "binary.h"
#include "fault.h"

namespace quentravolis {

Outcome<Binary> extended_quotient(const Binary& a, const Binary& b);
Outcome<Binary> extended_product(const Binary& a, const Binary& b);
Outcome<Binary> extended_difference(const Binary& a, const Binary& b);

// Rounds an extended value to single precision, to nearest with ties to
// even; a finite value that no longer fits is the overflow fault.
Outcome<float> single_of(const Binary& extended);

// Both roundings of one step of the figures: extended first, then single.
Outcome<float> single_of(const Outcome<Binary>& extended);

}  // namespace quentravolis
