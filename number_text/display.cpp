#include "display.h"

#include <bit>
#include <cassert>
#include <cstdint>

#include "../work/binary.h"

namespace quentravolis {

// Fills a NumberText from its end, as digits come out lowest first.
class NumberTextWriter {
 public:
  void put(char c) {
    assert(text_.start_ > 0);
    text_.text_[--text_.start_] = c;
  }
  void put(std::string_view s) {
    for (auto it = s.rbegin(); it != s.rend(); ++it) put(*it);
  }
  void put_digits(u128 value) {
    // A 128-bit division is a library call: only while the value needs it.
    for (; value > UINT64_MAX; value /= 10) put(static_cast<char>('0' + static_cast<int>(value % 10)));
    auto rest = static_cast<std::uint64_t>(value);
    do {
      put(static_cast<char>('0' + static_cast<int>(rest % 10)));
      rest /= 10;
    } while (rest != 0);
  }
  NumberText done() const { return text_; }

 private:
  NumberText text_;
};

namespace {

constexpr std::uint64_t exact_limit = 1'000'000'000'000'000'000;  // 10^18
constexpr int carried_digits = 18;

// 10^0 to 10^38: every power of ten below 2^128, enough for the integer
// digits of any single-precision value (at most 39 of them).
struct PowersOfTen {
  u128 power[39];
  constexpr PowersOfTen() : power() {
    power[0] = 1;
    for (int i = 1; i < 39; ++i) power[i] = power[i - 1] * 10;
  }
};
constexpr PowersOfTen powers_of_ten;

int decimal_digits(u128 value) {
  int digits = 1;
  while (digits < 39 && value >= powers_of_ten.power[digits]) ++digits;
  return digits;
}

// Ten times the magnitude, rounded to an integer with ties to even.
u128 tenths(const Binary& magnitude) {
  const Exact ten_times{u128{magnitude.m} * 10, magnitude.exponent, false};
  const Rounded rounded = round_nearest_even(ten_times, 128, 0);
  return rounded.m << rounded.exponent;
}

// For a magnitude of 10^18 or more, which single precision holds as an
// integer: the leading 18 digits, rounded to a 64-bit significand first and
// then to an integer, and how many zeros stand after them.
struct Leading {
  u128 digits;
  int zeros;
};
Leading leading_digits(const Binary& magnitude) {
  const u128 integer = u128{magnitude.m} << magnitude.exponent;
  const int zeros = decimal_digits(integer) - carried_digits;
  // Dividing by 10^zeros is dividing by 5^zeros, below 2^49, after a shift:
  // one division of a 128-bit value by a 64-bit one. The quotient lies from
  // 10^17 (above 2^56) to below 10^18 (2^60), so eight fraction bits make at
  // least the 65 bits that its 64-bit rounding needs, the remainder sticky.
  constexpr int fraction_bits = 8;
  const auto five_power = static_cast<std::uint64_t>(powers_of_ten.power[zeros] >> zeros);
  const u128 scaled = u128{magnitude.m} << (magnitude.exponent - zeros + fraction_bits);
  const u128 whole = scaled / five_power;
  const Exact quotient{whole, -fraction_bits, scaled - whole * five_power != 0};
  const Rounded extended = round_nearest_even(quotient, 64, -16445);
  const Rounded integral = round_nearest_even({extended.m, extended.exponent, false}, 128, 0);
  return {integral.m << integral.exponent, zeros};
}

}  // namespace

NumberText show_number(float value) {
  const Binary number = Binary::of_float(value);
  NumberTextWriter out;
  if (number.kind == Binary::Kind::infinity || number.kind == Binary::Kind::nan) {
    out.put(number.kind == Binary::Kind::infinity ? "INF" : "NAN");
    out.put(number.negative ? '-' : '+');
    return out.done();
  }

  const bool large = number.kind == Binary::Kind::finite && number.exponent > 0 &&
                     (u128{number.m} << number.exponent) >= exact_limit;
  if (large) {
    const Leading leading = leading_digits(number);
    out.put(".0");
    for (int i = 0; i < leading.zeros; ++i) out.put('0');
    out.put_digits(leading.digits);
  } else {
    const u128 ten_times = tenths(number);
    out.put(static_cast<char>('0' + static_cast<int>(ten_times % 10)));
    out.put('.');
    out.put_digits(ten_times / 10);
  }
  if (number.negative) out.put('-');
  return out.done();
}

}  // namespace quentravolis
