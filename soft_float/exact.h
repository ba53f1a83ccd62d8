// An exact magnitude: what an operation computes before it rounds.
#pragma once

#include <bit>
#include <cstdint>

#include "soft_float/two_word.h"

namespace quentravolis {

// The compiler's own 128-bit integer where it has one (x86-64, aarch64,
// wasm32), the same operations in two words where it has none (armhf).
#if defined(__SIZEOF_INT128__)
using u128 = unsigned __int128;
#else
using u128 = TwoWordUnsigned;
#endif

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
