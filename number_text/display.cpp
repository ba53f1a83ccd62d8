#include "number_text/display.h"

#include <cassert>
#include <cstdint>

#include "soft_float/binary.h"
#include "soft_float/exact.h"
#include "soft_float/format.h"
#include "soft_float/round.h"

namespace quentravolis {

namespace {

// "00" to "99": two digits per division halves the divisions.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

// Writes a number's digits into a NumberText. It writes into the caller's
// text, which is returned as it stands: copying a text just written a
// character at a time would read it back at once.
class NumberTextWriter {
 public:
  explicit NumberTextWriter(NumberText& text) : text_(text) {}
  void put(char c) { text_.put(c); }
  void put(std::string_view s) { text_.put(s); }
  // Eight digits at a time in 32-bit arithmetic: each group's divisions
  // depend only on that group, so they overlap instead of forming one chain
  // as long as the number.
  void put_digits(std::uint64_t value) {
    for (; value >= 100'000'000; value /= 100'000'000) put_eight(static_cast<std::uint32_t>(value % 100'000'000));
    auto rest = static_cast<std::uint32_t>(value);
    for (; rest >= 100; rest /= 100) put_pair(rest % 100);
    if (rest >= 10) {
      put_pair(rest);
    } else {
      put(static_cast<char>('0' + rest));
    }
  }
 private:
  void put_pair(std::uint32_t pair) {
    put(digit_pairs[2 * pair + 1]);
    put(digit_pairs[2 * pair]);
  }
  void put_eight(std::uint32_t group) {
    for (int i = 0; i < 4; ++i, group /= 100) put_pair(group % 100);
  }
  NumberText& text_;
};

namespace {

constexpr std::uint64_t exact_limit = 1'000'000'000'000'000'000;  // 10^18
constexpr int carried_digits = 18;

// 10^0 to 10^38: every power of ten below 2^128, enough for the integer
// digits of any single-precision value.
struct PowersOfTen {
  u128 power[max_integer_digits];
  constexpr PowersOfTen() : power() {
    power[0] = 1;
    for (int i = 1; i < max_integer_digits; ++i) power[i] = power[i - 1] * 10;
  }
};
constexpr PowersOfTen powers_of_ten;

// 1233 / 4096 lies just below log10(2): from an L-bit number's L - 1 it gives
// the digit count of 2^(L-1), so the count of any L-bit number is that or
// one more. Checked here for every length up to 128 bits.
constexpr int digits_of_lowest(int length) { return ((length - 1) * 1233 >> 12) + 1; }
constexpr bool estimate_holds() {
  for (int length = 1; length <= 128; ++length) {
    const u128 lowest = u128{1} << (length - 1);
    const int digits = digits_of_lowest(length);
    if (lowest < powers_of_ten.power[digits - 1]) return false;
    if (digits < max_integer_digits && lowest >= powers_of_ten.power[digits]) return false;
  }
  return true;
}
static_assert(estimate_holds());

int decimal_digits(u128 value) {
  const int estimate = digits_of_lowest(bit_length(value));
  return estimate + (estimate < max_integer_digits && value >= powers_of_ten.power[estimate] ? 1 : 0);
}

// 10^18 lies in [2^59, 2^60): the single values of that binade are the
// 24-bit significands times 2^36.
constexpr int exact_limit_binade = 60;
constexpr int exact_limit_exponent = exact_limit_binade - single_format.precision();
static_assert(exact_limit >= std::uint64_t{1} << (exact_limit_binade - 1) &&
              exact_limit < std::uint64_t{1} << exact_limit_binade);

// Whether a finite magnitude is 10^18 or more: from 2^60 on surely, below
// 2^59 surely not, and in between its integer value decides.
bool beyond_exact_limit(const Binary& magnitude) {
  if (magnitude.kind != Binary::Kind::finite || magnitude.exponent < exact_limit_exponent) return false;
  if (magnitude.exponent > exact_limit_exponent) return true;
  return (magnitude.m << exact_limit_exponent) >= exact_limit;
}

// Ten times a magnitude below 10^18, rounded to an integer with ties to even.
std::uint64_t tenths(const Binary& magnitude) {
  if (magnitude.kind == Binary::Kind::zero) return 0;
  return round_to_integer({u128{magnitude.m} * 10, magnitude.exponent, false});
}

// For a magnitude of 10^18 or more, which single precision holds as an
// integer: the leading 18 digits, rounded to a 64-bit significand first and
// then to an integer, and how many zeros stand after them.
struct Leading {
  std::uint64_t digits;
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
  const Rounded extended =
      round(quotient, extended_format.precision(), extended_format.floor(), RoundingMode::nearest_even);
  return {round_to_integer({extended.m, extended.exponent, false}), zeros};
}

}  // namespace

NumberText show_number(float value) {
  const Binary number = Binary::of_float(value);
  NumberText text;
  NumberTextWriter out(text);
  if (number.kind == Binary::Kind::infinity || number.kind == Binary::Kind::nan) {
    out.put(number.kind == Binary::Kind::infinity ? "INF" : "NAN");
    out.put(number.negative ? '-' : '+');
    return text;
  }

  if (beyond_exact_limit(number)) {
    const Leading leading = leading_digits(number);
    out.put(".0");
    for (int i = 0; i < leading.zeros; ++i) out.put('0');
    out.put_digits(leading.digits);
  } else {
    const std::uint64_t ten_times = tenths(number);
    out.put(static_cast<char>('0' + ten_times % 10));
    out.put('.');
    out.put_digits(ten_times / 10);
  }
  if (number.negative) out.put('-');
  return text;
}

}  // namespace quentravolis
