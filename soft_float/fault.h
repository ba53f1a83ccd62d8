// Floating-point faults as values: what an operation gives instead of a
// result.
#pragma once

#include <cstdint>
#include <optional>

namespace quentravolis {

// The six kinds of fault of a 64-bit-significand floating-point unit, in the
// order of its status word (the report's word table follows it).
enum class Fault : std::uint8_t {
  invalid_operation,  // a not-a-number operand, 0/0, infinity minus infinity
  denormal_operand,   // never raised: a subnormal operand is used at its exact value
  divide_by_zero,     // a finite nonzero value divided by zero
  overflow,           // a rounded result beyond the range of its format
  underflow,          // never raised: tiny results round like any other
  inexact_result,     // never raised: every result is rounded to nearest
};

// A value, or the fault that stopped it from being computed.
template <class T>
struct Outcome {
  T value{};
  std::optional<Fault> fault;
};

}  // namespace quentravolis
