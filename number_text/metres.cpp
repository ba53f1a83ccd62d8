#include "number_text/metres.h"

#include <bit>
#include <cassert>
#include <cstdint>

namespace quentravolis {

// Fills a MetresText from its end, as digits come out lowest first.
class MetresTextWriter {
 public:
  explicit MetresTextWriter(MetresText& text) : text_(text) {}
  void put(char c) {
    assert(text_.start_ > 0);
    text_.text_[--text_.start_] = c;
  }
  void put(std::string_view s) {
    for (auto it = s.rbegin(); it != s.rend(); ++it) put(*it);
  }

 private:
  MetresText& text_;
};

namespace {

using u128 = unsigned __int128;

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
Wide centimetres(std::uint64_t significand, int exponent) {
  const std::uint64_t product = significand * centimetres_per_25_feet;
  if (exponent >= 0) {
    Wide whole = shifted(product, exponent);
    if (2 * whole.divide(feet_per_25) > feet_per_25) whole.add_one();
    return whole;
  }
  const int k = -exponent;
  if (k > 64) return {};
  const u128 divisor = u128{feet_per_25} << k;
  auto whole = static_cast<std::uint64_t>(product / divisor);
  const u128 twice_rest = 2 * (product % divisor);
  if (twice_rest > divisor || (twice_rest == divisor && whole % 2 == 1)) ++whole;
  return shifted(whole, 0);
}

}  // namespace

MetresText show_metres(float feet) {
  const auto bits = std::bit_cast<std::uint32_t>(feet);
  const bool negative = bits >> 31 != 0;
  const std::uint32_t biased = bits >> 23 & 0xff;
  const std::uint32_t fraction = bits & 0x7f'ffff;
  MetresText text;
  MetresTextWriter out(text);
  if (biased == 0xff) {
    out.put(fraction == 0 ? "INF" : "NAN");
    out.put(negative ? '-' : '+');
    return text;
  }
  const std::uint64_t significand = biased == 0 ? fraction : fraction | 0x80'0000u;
  const int exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  Wide whole = centimetres(significand, exponent);
  // At least three digits, so that "0.05" has its leading zero.
  int digits = 0;
  do {
    out.put(static_cast<char>('0' + whole.divide(10)));
    if (++digits == 2) out.put('.');
  } while (!whole.is_zero() || digits < 3);
  if (negative) out.put('-');
  return text;
}

}  // namespace quentravolis
