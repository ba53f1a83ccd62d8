// Text made of pieces appended in turn. g++ 12 sees a false overlap
// (-Wrestrict) where a literal is added to a temporary string, and a release
// build under CI fails on a warning.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quentravolis::simulation {

inline std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text.append(piece);
  return text;
}

}  // namespace quentravolis::simulation
