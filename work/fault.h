// The floating-point faults that end a run, and the words that report them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quentravolis {

// The six kinds of floating-point fault, in the order of the report's table.
enum class Fault : std::uint8_t {
  invalid_operation,  // a not-a-number operand, 0/0, infinity minus infinity
  denormal_operand,   // never raised: a subnormal operand is used at its exact value
  divide_by_zero,     // a finite nonzero value divided by zero
  overflow,           // a rounded result beyond the range of its format
  underflow,          // never raised: tiny results round like any other
  inexact_result,     // never raised: every result is rounded to nearest
};

// "Domain", "Divide by 0", "Overflow", ... as the report prints them.
std::string_view fault_word(Fault fault);

// A value, or the fault that stopped it from being computed.
template <class T>
struct Outcome {
  T value{};
  std::optional<Fault> fault;
};

}  // namespace quentravolis
