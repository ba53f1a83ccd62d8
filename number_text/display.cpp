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

u128 power_of_ten(int exponent) {
  u128 power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

int decimal_digits(u128 value) {
  constexpr std::uint64_t nineteen = 10'000'000'000'000'000'000u;  // 10^19
  int digits = 1;
  for (; value >= nineteen; value /= nineteen) digits += 19;
  for (auto rest = static_cast<std::uint64_t>(value); rest >= 10; rest /= 10) ++digits;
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
  const u128 divisor = power_of_ten(zeros);
  // The quotient is below 10^18 < 2^60, so three more quotient bits and the
  // remainder as sticky are enough for its 64-bit rounding.
  const u128 whole = integer / divisor;
  const int fraction_bits = 64 - bit_length(whole) + 1;
  const u128 rest = (integer % divisor) << fraction_bits;
  const Exact quotient{(whole << fraction_bits) | (rest / divisor), -fraction_bits,
                       rest % divisor != 0};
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
