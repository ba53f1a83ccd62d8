#include "number_text/reader.h"

#include <cassert>
#include <string_view>

#include "soft_float/exact.h"
#include "soft_float/extended.h"
#include "soft_float/round.h"

namespace quentravolis {
namespace {

// The characters of one number, at most max_number_length of them.
class NumberScanner {
 public:
  explicit NumberScanner(CharSource& in) : in_(in) {}

  int peek() { return length_ < max_number_length ? in_.peek() : CharSource::end; }
  void take() {
    in_.take();
    ++length_;
  }
  bool take_if(char c) {
    if (peek() != c) return false;
    take();
    return true;
  }

 private:
  CharSource& in_;
  int length_ = 0;
};

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// How many characters at the start of `text` are white space. Whole blocks
// of 64 are tested without an early exit, which compilers turn into vector
// compares: a gigabyte of blank lines costs little more than reading it.
std::size_t leading_space(std::string_view text) {
  constexpr std::size_t block = 64;
  std::size_t count = 0;
  while (text.size() - count >= block) {
    // Byte-wide and without branches, so that it vectorises: neither a
    // blank nor in the range from tab to carriage return.
    unsigned char other = 0;
    for (std::size_t i = 0; i < block; ++i) {
      const auto c = static_cast<unsigned char>(text[count + i]);
      other |= static_cast<unsigned char>((c != ' ') & (static_cast<unsigned char>(c - '\t') > '\r' - '\t'));
    }
    if (other != 0) break;
    count += block;
  }
  while (count < text.size() && is_space(static_cast<unsigned char>(text[count]))) ++count;
  return count;
}

// Across any number of lines, a buffer at a time.
void skip_space(CharSource& in) {
  for (;;) {
    const std::string_view rest = in.buffered();
    const std::size_t blanks = leading_space(rest);
    in.take(blanks);
    if (blanks < rest.size() || rest.empty()) return;
  }
}

// INF or NAN, in capitals, straight after a sign; a partial match stays taken.
bool take_word(NumberScanner& scan, const char* word) {
  for (const char* c = word; *c != '\0'; ++c) {
    if (!scan.take_if(*c)) return false;
  }
  return true;
}

// The exponent's digits are all taken, but its value only matters up to the
// first that goes beyond the range.
void scan_exponent(NumberScanner& scan, DecimalNumber& number, std::int64_t& exponent) {
  const bool negative = scan.take_if('-');
  if (!negative) scan.take_if('+');
  int value = 0;
  bool beyond = false;
  while (is_digit(scan.peek())) {
    if (!beyond) {
      value = value * 10 + (scan.peek() - '0');
      beyond = value > max_exponent_value;
    }
    scan.take();
  }
  if (beyond) {
    number.exponent_range =
        negative ? DecimalNumber::ExponentRange::too_small : DecimalNumber::ExponentRange::too_large;
  }
  exponent = negative ? -value : value;
}

// 10^power rounded to a 64-bit significand, ties to even: 5^power is built
// exactly in a fixed number of words (powers of ten up to 10^27 fit whole)
// and only its leading bits are kept.
constexpr int max_power = 4951;
constexpr int whole_five_power = 27;  // the largest power of five below 2^64
constexpr std::uint64_t five_to_27 = 7450580596923828125u;
constexpr int power_words = 180;  // 5^4951 has 11496 bits

Binary power_of_ten(int power) {
  assert(power >= 0 && power <= max_power);
  std::uint64_t words[power_words] = {1};
  int used = 1;
  for (int left = power; left > 0; left -= whole_five_power) {
    std::uint64_t multiplier = five_to_27;
    if (left < whole_five_power) {
      multiplier = 1;
      for (int i = 0; i < left; ++i) multiplier *= 5;
    }
    u128 carry = 0;
    for (int i = 0; i < used; ++i) {
      const u128 product = u128{words[i]} * multiplier + carry;
      words[i] = static_cast<std::uint64_t>(product);
      carry = product >> 64;
    }
    if (carry != 0) words[used++] = static_cast<std::uint64_t>(carry);
  }
  if (used == 1) return {Binary::Kind::finite, false, words[0], power};

  // The top two words hold at least 65 bits: all the rounding needs, with
  // the words below as sticky.
  const u128 top = (u128{words[used - 1]} << 64) | words[used - 2];
  bool sticky = false;
  for (int i = 0; i < used - 2; ++i) sticky = sticky || words[i] != 0;
  const Exact exact{top, 64 * (used - 2) + power, sticky};
  const Rounded rounded = round(exact, extended_format.precision(), no_floor, RoundingMode::nearest_even);
  return {Binary::Kind::finite, false, static_cast<std::uint64_t>(rounded.m), rounded.exponent};
}

}  // namespace

DecimalNumber scan_number(CharSource& in) {
  skip_space(in);
  NumberScanner scan(in);
  DecimalNumber number;
  const bool negative = scan.take_if('-');
  const bool positive = !negative && scan.take_if('+');
  number.negative = negative;

  if (negative || positive) {
    if (scan.peek() == 'I' || scan.peek() == 'N') {
      const bool infinity = scan.peek() == 'I';
      if (take_word(scan, infinity ? "INF" : "NAN")) {
        number.form = infinity ? DecimalNumber::Form::infinity : DecimalNumber::Form::nan;
      }
      return number;
    }
  }

  // Counts stay 64-bit: with 32767 characters no count can overflow.
  bool any_digit = false;
  bool point = false;
  std::int64_t significant = 0;
  std::int64_t fraction_digits = 0;
  for (;;) {
    const int c = scan.peek();
    if (is_digit(c)) {
      scan.take();
      any_digit = true;
      if (point) ++fraction_digits;
      if (significant > 0 || c != '0') {
        ++significant;
        if (significant <= max_significant_digits) {
          number.digits = number.digits * 10 + static_cast<std::uint64_t>(c - '0');
        }
      }
    } else if (c == '.' && !point) {
      scan.take();
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return number;

  std::int64_t exponent = 0;
  if (scan.peek() == 'e' || scan.peek() == 'E') {
    scan.take();
    scan_exponent(scan, number, exponent);
  }
  const std::int64_t dropped =
      significant > max_significant_digits ? significant - max_significant_digits : 0;
  number.scale = exponent - fraction_digits + dropped;
  number.form = DecimalNumber::Form::number;
  return number;
}

Outcome<Binary> scale_to_extended(const DecimalNumber& number) {
  const bool negative = number.negative;
  switch (number.form) {
    case DecimalNumber::Form::nan:
      return {Binary::quiet_nan(negative), std::nullopt};
    case DecimalNumber::Form::infinity:
      return {Binary::infinite(negative), std::nullopt};
    case DecimalNumber::Form::none:
    case DecimalNumber::Form::number:
      break;
  }
  assert(number.form == DecimalNumber::Form::number && "no number has no value");
  if (number.digits == 0) return {Binary::zero_of(negative), std::nullopt};
  if (number.exponent_range == DecimalNumber::ExponentRange::too_large) {
    return {Binary::infinite(negative), std::nullopt};
  }
  if (number.exponent_range == DecimalNumber::ExponentRange::too_small) {
    return {Binary::zero_of(negative), std::nullopt};
  }

  // Beyond max_power the outcome needs no arithmetic: 10^4952 alone is past
  // the extended range, and 10^18 / 10^4952 is far below any single value.
  const Binary digits{Binary::Kind::finite, negative, number.digits, 0};
  if (number.scale > max_power) return {{}, Fault::overflow};
  if (number.scale < -max_power) return {Binary::zero_of(negative), std::nullopt};
  const int power = static_cast<int>(number.scale < 0 ? -number.scale : number.scale);
  if (number.scale < 0) return extended_quotient(digits, power_of_ten(power));
  return extended_product(digits, power_of_ten(power));
}

float round_read_value(const Binary& extended) {
  const bool negative = extended.negative;
  if (extended.kind != Binary::Kind::finite) return encode_single(extended);
  const int top = extended.exponent + bit_length(extended.m);  // below 2^top
  if (top > single_format.max_exponent()) return encode_single(Binary::infinite(negative));
  if (top <= single_format.floor()) return encode_single(Binary::zero_of(negative));
  // Rounding to nearest could carry the top binade to infinity; it is cut instead.
  const RoundingMode mode =
      top == single_format.max_exponent() ? RoundingMode::toward_zero : RoundingMode::nearest_even;
  const Rounded value = round({extended.m, extended.exponent, false}, single_format.precision(),
                              single_format.floor(), mode);
  return encode_single({Binary::Kind::finite, negative, value.m, value.exponent});
}

Outcome<std::optional<float>> read_number(CharSource& in) {
  const DecimalNumber number = scan_number(in);
  if (number.form == DecimalNumber::Form::none) return {std::nullopt, std::nullopt};
  const Outcome<Binary> scaled = scale_to_extended(number);
  if (scaled.fault) return {std::nullopt, scaled.fault};
  return {round_read_value(scaled.value), std::nullopt};
}

}  // namespace quentravolis
