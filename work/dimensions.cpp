#include "work/dimensions.h"

#include <limits>

#include "number_text/reader.h"
#include "soft_float/binary.h"
#include "soft_float/extended.h"

namespace quentravolis {
namespace {

constexpr short factor = 468;  // feet times megahertz for a half-wave element
constexpr double two = 2.0;
constexpr double shortening = 0.05;  // the director is this much shorter

Binary operand(float value) { return Binary::of_float(value); }

// Keeps one step's stored figure for the steps after it; false once a step
// faulted. It takes the figure already rounded, so that each step's
// rounding is inlined where the step's operands are known.
bool store(float& field, const Outcome<float>& figure, std::optional<Fault>& fault) {
  field = figure.value;
  fault = figure.fault;
  return !fault;
}

}  // namespace

Outcome<Dimensions> compute_dimensions(float frequency) {
  Dimensions set;
  set.frequency = frequency;
  const Binary twice = Binary::of_double(two);
  const Binary ratio = Binary::of_double(shortening);
  std::optional<Fault> fault;
  // Each step reads the stored single-precision results of the steps before it.
  store(set.halfwave,
        round_result_to_single(extended_quotient(Binary::of_integer(factor), operand(frequency))), fault) &&
      store(set.lega, round_result_to_single(extended_quotient(operand(set.halfwave), twice)), fault) &&
      store(set.fullwave, round_result_to_single(extended_product(operand(set.halfwave), twice)), fault) &&
      store(set.dir, round_result_to_single(extended_product(operand(set.halfwave), ratio)), fault) &&
      store(set.director, round_result_to_single(extended_difference(operand(set.halfwave), operand(set.dir))), fault) &&
      store(set.space, round_result_to_single(extended_quotient(operand(set.lega), twice)), fault);
  return {set, fault};
}

Outcome<float> read_design_frequency(CharSource& in) {
  const auto read = read_number(in);
  return {read.value.value_or(std::numeric_limits<float>::quiet_NaN()), read.fault};
}

}  // namespace quentravolis
