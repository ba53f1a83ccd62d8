#include "tests/sweep/hardware.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace hardware {
namespace {

// A 64-bit intermediate whose distance from its single rounding lies within
// 2^-20 of one half of a single unit: the inputs on which a wrong first
// rounding or a lost sticky bit would show. The unit is the result's, or the
// one of the binade below where the rounding carried up to a power of two;
// the distance is exact in the wide type (long double or double), and so is
// its scaling.
template <class Wide>
bool near_midpoint(Wide wide, float result) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(result) & 0x7fffffffu;
  std::uint32_t biased = bits >> 23;
  if (biased == 0) biased = 1;
  const auto rounded = static_cast<Wide>(std::bit_cast<float>(bits));
  const Wide distance = std::fabs(std::fabs(wide) - rounded);
  if ((bits & 0x7fffffu) == 0 && biased > 1 && std::fabs(wide) < rounded) --biased;
  const double per_unit = std::bit_cast<double>(std::uint64_t{1023 + 150 - biased} << 52);  // 2^(150 - biased)
  return std::fabs(distance * per_unit - Wide{0.5}) <= Wide{0x1p-20};
}

struct PowersOfTen {
  unsigned __int128 exact[40];
  PowersOfTen() {
    exact[0] = 1;
    for (int i = 1; i < 40; ++i) exact[i] = exact[i - 1] * 10;
  }
};
const PowersOfTen powers;

// The nearest integer, ties to even, by the hardware's own rounding of a sum
// whose last place is one (nearbyint saves and restores the whole
// floating-point environment, which costs more than the rest of the display).
double nearest_integer(double x) {
  constexpr double big = 0x1p52;
  return x < big ? (x + big) - big : x;
}
long double nearest_integer(long double x) {
  constexpr long double big = 0x1p63L;
  return x < big ? (x + big) - big : x;
}

// Writes an integer's decimal digits at `p`, two at a time; returns the end.
char* put_decimal(char* p, std::uint64_t value) {
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  int count = 1;
  for (std::uint64_t power = 10; count < 20 && value >= power; power *= 10) ++count;
  char* end = p + count;
  char* q = end;
  for (; value >= 100; value /= 100) {
    q -= 2;
    q[0] = pairs[2 * (value % 100)];
    q[1] = pairs[2 * (value % 100) + 1];
  }
  if (value >= 10) {
    q[-2] = pairs[2 * value];
    q[-1] = pairs[2 * value + 1];
  } else {
    q[-1] = static_cast<char>('0' + value);
  }
  return end;
}

}  // namespace

void dimensions(float frequency, Figures& out) {
  out.value[0] = frequency;
  out.fault = {};
  out.near_tie = false;
  out.director_tie = false;
  if (std::isnan(frequency)) {
    out.fault = "Domain";
    return;
  }
  if (frequency == 0) {
    out.fault = "Divide by 0";
    return;
  }
  // Only the quotient and the product by 0.05 are rounded twice: they are
  // the ones computed in long double, and looked at for near ties. Halving,
  // doubling and halfwave - dir are exact in double (dir is about a
  // twentieth of halfwave, so the difference spans at most 29 bits), so
  // there the one conversion to float is the whole rounding.
  const auto step = [&out](auto wide, float& result, bool rounded_twice) {
    result = static_cast<float>(wide);
    if (rounded_twice && near_midpoint(wide, result)) out.near_tie = true;
    if (std::isinf(result)) out.fault = "Overflow";  // every operand here is finite
    return out.fault.empty();
  };
  const long double ratio = 0.05;  // the double nearest 0.05, widened exactly
  float& halfwave = out.value[1];
  float& lega = out.value[2];
  float& fullwave = out.value[3];
  float& dir = out.value[4];
  float& director = out.value[5];
  float& space = out.value[6];
  const long double f = frequency;
  if (std::isinf(frequency)) {
    halfwave = static_cast<float>(468.0L / f);
  } else if (!step(468.0L / f, halfwave, true)) {
    return;
  }
  const double h = halfwave;
  if (!step(h / 2.0, lega, false) || !step(h * 2.0, fullwave, false) ||
      !step(static_cast<long double>(halfwave) * ratio, dir, true))
    return;
  // A tie of the difference's single rounding is frequent (one in 32), and
  // no double rounding can hide in it.
  const double difference = h - static_cast<double>(dir);
  if (!step(difference, director, false)) return;
  out.director_tie = near_midpoint(difference, director);
  step(static_cast<double>(lega) / 2.0, space, false);
}

void negate(const Figures& positive, Figures& out) {
  out = positive;
  for (float& figure : out.value) figure = -figure;
  if (positive.value[5] == 0) out.value[5] = 0.0f;
}

std::size_t show(float value, char* out, Ties& ties) {
  constexpr double close = 0x1p-20;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xffu;
  if (biased == 0xff) {
    const bool nan = (bits & 0x7fffffu) != 0;
    std::memcpy(out, nan ? (negative ? "-NAN" : "+NAN") : (negative ? "-INF" : "+INF"), 4);
    return 4;
  }
  char* p = out;
  if (negative) *p++ = '-';
  const float magnitude = std::fabs(value);
  if (magnitude < 1e18f) {
    const double tenfold = 10.0 * static_cast<double>(magnitude);  // exact: 28 bits
    const double rounded = nearest_integer(tenfold);
    if (std::fabs(std::fabs(tenfold - rounded) - 0.5) <= close) ties.tenths = true;
    const auto tenths = static_cast<std::uint64_t>(rounded);
    p = put_decimal(p, tenths / 10);
    *p++ = '.';
    *p++ = static_cast<char>('0' + tenths % 10);
    return static_cast<std::size_t>(p - out);
  }
  // A float this large is a normal one and an integer below 2^128.
  const auto integer = static_cast<unsigned __int128>((bits & 0x7fffffu) | 0x800000u) << (biased - 150);
  // At least 2^(biased - 127), so at least this many digits (0.30102 is
  // below log10 2); the loop finds the rest.
  int digits = std::max(19, static_cast<int>((biased - 127) * 30102 / 100000) + 1);
  while (digits < 39 && integer >= powers.exact[digits]) ++digits;
  const int dropped = digits - 18;
  const auto power = static_cast<long double>(powers.exact[dropped]);  // 10^21 at most: exact
  const long double quotient = static_cast<long double>(magnitude) / power;
  const long double rounded = nearest_integer(quotient);
  if (std::fabs(std::fabs(quotient - rounded) - 0.5L) <= close) ties.quotient = true;
  // At most 10^18, below 2^63: the signed conversion is one instruction,
  // the unsigned one a slow sequence on long double.
  p = put_decimal(p, static_cast<std::uint64_t>(static_cast<std::int64_t>(rounded)));
  for (int i = 0; i < dropped; ++i) *p++ = '0';
  *p++ = '.';
  *p++ = '0';
  return static_cast<std::size_t>(p - out);
}

std::size_t negate_text(std::string_view text, char* out) {
  char* p = out;
  *p++ = '-';
  for (const char c : text.substr(text.front() == '+' ? 1 : 0)) *p++ = c;
  return static_cast<std::size_t>(p - out);
}

}  // namespace hardware
