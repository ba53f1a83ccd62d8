#include "number_text/metres.h"

#include <cstdint>

#include "soft_float/binary.h"
#include "soft_float/exact.h"
#include "soft_float/round.h"

namespace quentravolis {

namespace {

// A foot is 0.3048 m exactly, so a length of m * 2^e feet is
// m * 762 * 2^e / 25 centimetres.
constexpr std::uint64_t centimetres_per_25_feet = 762;
constexpr std::uint64_t feet_per_25 = 25;

// An integer of up to 160 bits (24 significand bits, 10 for the 762 and a
// scale of up to 2^104), lowest 32-bit word first.
struct Wide {
  static constexpr int words = 5;
  std::uint32_t word[words] = {};

  bool is_zero() const {
    for (const std::uint32_t w : word) {
      if (w != 0) return false;
    }
    return true;
  }
  // Divides in place; returns the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (int i = words - 1; i >= 0; --i) {
      const std::uint64_t part = rest << 32 | word[i];
      word[i] = static_cast<std::uint32_t>(part / divisor);
      rest = part % divisor;
    }
    return static_cast<std::uint32_t>(rest);
  }
  void add_one() {
    for (std::uint32_t& w : word) {
      if (++w != 0) break;
    }
  }
};

Wide shifted(std::uint64_t value, int shift) {
  Wide wide;
  const u128 low = u128{value} << (shift % 32);
  for (int i = 0; i < 3 && shift / 32 + i < Wide::words; ++i) {
    wide.word[shift / 32 + i] = static_cast<std::uint32_t>(low >> (32 * i));
  }
  return wide;
}

// The length in whole centimetres, to nearest with ties to even. From 2^0
// on the product is an integer over 25, which is odd, so no tie can occur;
// below it the divisor is 25 * 2^k, and from 2^-65 on (k > 64) the length
// is below a quarter of a centimetre.
Wide centimetres(const Binary& feet) {
  const std::uint64_t product = feet.m * centimetres_per_25_feet;
  if (feet.exponent >= 0) {
    Wide whole = shifted(product, feet.exponent);
    if (2 * whole.divide(feet_per_25) > feet_per_25) whole.add_one();
    return whole;
  }
  const int k = -feet.exponent;
  if (k > 64) return {};
  // 64 fraction bits before the division keep the guard bit explicit; what
  // the division leaves over is sticky.
  constexpr int fraction_bits = 64;
  const u128 scaled = u128{product} << fraction_bits;
  const Exact quotient{scaled / feet_per_25, -fraction_bits - k, scaled % feet_per_25 != 0};
  return shifted(round_to_integer(quotient), 0);
}

}  // namespace

MetresText show_metres(float feet) {
  const Binary length = Binary::of_float(feet);
  MetresText text;
  if (length.kind == Binary::Kind::infinity || length.kind == Binary::Kind::nan) {
    text.put(length.kind == Binary::Kind::infinity ? "INF" : "NAN");
    text.put(length.negative ? '-' : '+');
    return text;
  }
  Wide whole = length.kind == Binary::Kind::zero ? Wide{} : centimetres(length);
  // At least three digits, so that "0.05" has its leading zero.
  int digits = 0;
  do {
    text.put(static_cast<char>('0' + whole.divide(10)));
    if (++digits == 2) text.put('.');
  } while (!whole.is_zero() || digits < 3);
  if (length.negative) text.put('-');
  return text;
}

}  // namespace quentravolis
