// An exact magnitude: what an operation computes before it rounds.
#pragma once

#include <bit>
#include <cstdint>

namespace quentravolis {

using u128 = unsigned __int128;

// m * 2^exponent. When `sticky` is set the true magnitude lies strictly
// between m and m + 1 units of 2^exponent: a nonzero remainder was cut off
// below the last bit of m.
struct Exact {
  u128 m = 0;
  int exponent = 0;
  bool sticky = false;
};

// The number of bits up to the highest one set; 0 for 0.
[[gnu::always_inline]] inline int bit_length(u128 value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

}  // namespace quentravolis
