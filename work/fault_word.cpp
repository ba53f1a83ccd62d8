/*
 * Maps a fault to its report text by table lookup.
 */
#include "work/fault_word.h"

#include <array>

namespace quentravolis {

std::string_view fault_word(Fault fault) {
  // Must keep Fault's order: divide_by_zero is 2, so words[2] is "Divide by 0".
  static constexpr std::array<std::string_view, 6> words = {
      "Domain", "Denormal", "Divide by 0", "Overflow", "Underflow", "Partial loss of precision",
  };
  return words[static_cast<std::size_t>(fault)];
}

}  // namespace quentravolis
