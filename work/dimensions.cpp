#include "dimensions.h"

#include "extended.h"

namespace quentravolis {
namespace {

constexpr short factor = 468;  // feet times megahertz for a half-wave element
constexpr double two = 2.0;
constexpr double shortening = 0.05;  // the director is this much shorter

Binary operand(float value) { return Binary::of_float(value); }

// Keeps one step's figure for the steps after it; false once a step faulted.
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
  std::optional<Fault> fault;
  // Each step reads the stored single-precision results of the steps before it.
  store(set.halfwave, single_of(extended_quotient(Binary::of_integer(factor), operand(frequency))), fault) &&
      store(set.lega, single_of(extended_quotient(operand(set.halfwave), twice)), fault) &&
      store(set.fullwave, single_of(extended_product(operand(set.halfwave), twice)), fault) &&
      store(set.dir, single_of(extended_product(operand(set.halfwave), Binary::of_double(shortening))), fault) &&
      store(set.director, single_of(extended_difference(operand(set.halfwave), operand(set.dir))), fault) &&
      store(set.space, single_of(extended_quotient(operand(set.lega), twice)), fault);
  return {set, fault};
}

}  // namespace quentravolis
