// Every rounding here is MPFR's: a correctly rounded result in the default
// (practically unbounded) exponent range, then brought into the format's own
// range with mpfr_check_range and mpfr_subnormalize.
#include "reference.h"

#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace reference {
namespace {

static_assert(std::numeric_limits<float>::is_iec559);

// MPFR's exponents count from a significand in [1/2, 1).
struct Range {
  mpfr_exp_t emin;
  mpfr_exp_t emax;
};
constexpr Range extended_range{-16444, 16384};  // 2^-16445 .. below 2^16384
constexpr Range single_range{-148, 128};        // 2^-149 .. below 2^128
constexpr mpfr_prec_t extended_bits = 64;
constexpr mpfr_prec_t single_bits = 24;

class Real {
 public:
  explicit Real(mpfr_prec_t bits) { mpfr_init2(x_, bits); }
  ~Real() { mpfr_clear(x_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return x_; }

 private:
  mpfr_t x_;
};

// `x` holds a value correctly rounded in the default range with ternary `t`;
// afterwards it is the value that format's range gives (subnormal, zero or
// infinity where the range calls for it).
int into_range(mpfr_ptr x, int t, Range range) {
  const mpfr_exp_t old_min = mpfr_get_emin();
  const mpfr_exp_t old_max = mpfr_get_emax();
  mpfr_set_emin(range.emin);
  mpfr_set_emax(range.emax);
  t = mpfr_check_range(x, t, MPFR_RNDN);
  t = mpfr_subnormalize(x, t, MPFR_RNDN);
  mpfr_set_emin(old_min);
  mpfr_set_emax(old_max);
  return t;
}

// A step whose exact result `wide` was rounded to 64 bits with ternary `t`:
// the extended range, then single precision in the single range. False when
// the single result overflowed.
bool two_stage(mpfr_ptr wide, int t, float& out) {
  into_range(wide, t, extended_range);
  if (mpfr_inf_p(wide)) return false;
  Real narrow(single_bits);
  const int t2 = mpfr_set(narrow.get(), wide, MPFR_RNDN);
  into_range(narrow.get(), t2, single_range);
  if (mpfr_inf_p(narrow.get())) return false;
  out = mpfr_get_flt(narrow.get(), MPFR_RNDN);  // exact: 24 bits in range
  return true;
}

// unsigned long, MPFR's word, is 32 bits on 32-bit targets (armhf): a 64-bit
// value goes in as two halves. Exact at 64 bits or more.
void set_u64(mpfr_ptr out, std::uint64_t value) {
  mpfr_set_ui(out, static_cast<unsigned long>(value >> 32), MPFR_RNDN);
  mpfr_mul_2ui(out, out, 32, MPFR_RNDN);
  mpfr_add_ui(out, out, static_cast<unsigned long>(value & 0xffff'ffffu), MPFR_RNDN);
}

std::string digits_of(mpfr_ptr integer) {
  mpz_t z;
  mpz_init(z);
  mpfr_get_z(z, integer, MPFR_RNDN);  // already an integer: exact
  char* text = mpz_get_str(nullptr, 10, z);
  std::string result(text);
  void (*release)(void*, std::size_t) = nullptr;
  mp_get_memory_functions(nullptr, nullptr, &release);
  release(text, std::strlen(text) + 1);
  mpz_clear(z);
  return result;
}

}  // namespace

bool thread_safe() { return mpfr_buildopt_tls_p() != 0; }

Figures dimensions(float frequency) {
  Figures out;
  out.value[0] = frequency;
  if (std::isnan(frequency)) {
    out.fault = "Domain";
    return out;
  }
  if (frequency == 0) {
    out.fault = "Divide by 0";
    return out;
  }
  Real f(single_bits), half(single_bits), leg(single_bits), cut(single_bits);
  Real wide(extended_bits);
  mpfr_set_flt(f.get(), frequency, MPFR_RNDN);
  float& halfwave = out.value[1];
  float& lega = out.value[2];
  float& fullwave = out.value[3];
  float& dir = out.value[4];
  float& director = out.value[5];
  float& space = out.value[6];
  const auto fail = [&out] {
    out.fault = "Overflow";
    return out;
  };

  // factor 468 is an integer; 2.0 and 0.05 are the doubles of that value.
  if (!two_stage(wide.get(), mpfr_ui_div(wide.get(), 468, f.get(), MPFR_RNDN), halfwave)) return fail();
  mpfr_set_flt(half.get(), halfwave, MPFR_RNDN);
  if (!two_stage(wide.get(), mpfr_div_d(wide.get(), half.get(), 2.0, MPFR_RNDN), lega)) return fail();
  mpfr_set_flt(leg.get(), lega, MPFR_RNDN);
  if (!two_stage(wide.get(), mpfr_mul_d(wide.get(), half.get(), 2.0, MPFR_RNDN), fullwave)) return fail();
  if (!two_stage(wide.get(), mpfr_mul_d(wide.get(), half.get(), 0.05, MPFR_RNDN), dir)) return fail();
  mpfr_set_flt(cut.get(), dir, MPFR_RNDN);
  if (!two_stage(wide.get(), mpfr_sub(wide.get(), half.get(), cut.get(), MPFR_RNDN), director)) return fail();
  if (!two_stage(wide.get(), mpfr_div_d(wide.get(), leg.get(), 2.0, MPFR_RNDN), space)) return fail();
  return out;
}

std::string show(float value) {
  const bool negative = std::signbit(value);
  if (std::isnan(value)) return negative ? "-NAN" : "+NAN";
  if (std::isinf(value)) return negative ? "-INF" : "+INF";
  std::string text = negative ? "-" : "";

  Real magnitude(single_bits);
  mpfr_set_flt(magnitude.get(), value, MPFR_RNDN);
  mpfr_abs(magnitude.get(), magnitude.get(), MPFR_RNDN);
  Real integer(256);
  if (mpfr_cmp_d(magnitude.get(), 1e18) < 0) {  // 10^18 is exact in a double, unlike in a 32-bit long
    mpfr_mul_ui(integer.get(), magnitude.get(), 10, MPFR_RNDN);  // exact at 256 bits
    mpfr_rint(integer.get(), integer.get(), MPFR_RNDN);          // ties to even
    std::string tenths = digits_of(integer.get());
    if (tenths.size() == 1) tenths = "0" + tenths;
    const char last[3] = {'.', tenths.back(), 0};
    tenths.pop_back();
    return text + tenths + last;
  }
  // A single-precision value this large is an integer.
  mpfr_set(integer.get(), magnitude.get(), MPFR_RNDN);
  const std::size_t length = digits_of(integer.get()).size();
  const unsigned long dropped = static_cast<unsigned long>(length - 18);
  Real power(256), quotient(extended_bits), rounded(256);
  mpfr_ui_pow_ui(power.get(), 10, dropped, MPFR_RNDN);  // exact: 10^21 at most
  mpfr_div(quotient.get(), integer.get(), power.get(), MPFR_RNDN);
  mpfr_rint(rounded.get(), quotient.get(), MPFR_RNDN);
  return text + digits_of(rounded.get()) + std::string(dropped, '0') + ".0";
}

Read read(const unsigned char* bytes, std::size_t size) {
  constexpr std::size_t longest = 32767;
  constexpr std::uint64_t exponent_limit = 4932;
  Read out;
  std::size_t i = 0;
  const auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < size && blank(bytes[i])) ++i;
  const std::size_t start = i;
  // The next character of the number, or -1 at the end of the input or of
  // the number's 32767 characters.
  const auto next = [&]() -> int { return i < size && i - start < longest ? bytes[i] : -1; };
  const auto digit = [](int c) { return c >= '0' && c <= '9'; };
  const auto finish = [&](Read::Kind kind, float value) {
    out.kind = kind;
    out.value = value;
    out.consumed = i;
    return out;
  };

  bool negative = false;
  bool has_sign = false;
  if (next() == '+' || next() == '-') {
    negative = next() == '-';
    has_sign = true;
    ++i;
  }
  const float sign = negative ? -1.0f : 1.0f;
  if (has_sign && (next() == 'I' || next() == 'N')) {
    const char* word = next() == 'I' ? "INF" : "NAN";
    for (int k = 0; k < 3; ++k) {
      if (next() != word[k]) return finish(Read::Kind::none, 0);
      ++i;
    }
    if (word[0] == 'I') return finish(Read::Kind::value, sign * std::numeric_limits<float>::infinity());
    return finish(Read::Kind::value, std::copysign(std::numeric_limits<float>::quiet_NaN(), sign));
  }

  // Digits in order of appearance, counted from 1; the point stands after
  // `before_point` of them.
  std::uint64_t count = 0, before_point = 0, first_nonzero = 0, last_taken = 0;
  std::uint64_t significand = 0;
  int taken = 0;
  bool point = false;
  for (;;) {
    const int c = next();
    if (digit(c)) {
      ++count;
      if (c != '0' && first_nonzero == 0) first_nonzero = count;
      if (first_nonzero != 0 && taken < 18) {
        significand = significand * 10 + static_cast<std::uint64_t>(c - '0');
        ++taken;
        last_taken = count;
      }
    } else if (c == '.' && !point) {
      point = true;
      before_point = count;
    } else {
      break;
    }
    ++i;
  }
  if (!point) before_point = count;
  if (count == 0) return finish(Read::Kind::none, 0);

  bool exponent_negative = false;
  std::uint64_t exponent = 0;
  if (next() == 'e' || next() == 'E') {
    ++i;
    if (next() == '+' || next() == '-') {
      exponent_negative = next() == '-';
      ++i;
    }
    while (digit(next())) {
      if (exponent <= exponent_limit) exponent = exponent * 10 + static_cast<std::uint64_t>(next() - '0');
      ++i;
    }
  }
  if (first_nonzero == 0) return finish(Read::Kind::value, sign * 0.0f);
  if (exponent > exponent_limit)
    return finish(Read::Kind::value, exponent_negative ? sign * 0.0f : sign * std::numeric_limits<float>::infinity());

  // value = significand * 10^scale, the power rounded to 64 bits, the product
  // or quotient rounded to 64 bits in the extended range.
  const std::int64_t scale = static_cast<std::int64_t>(before_point) - static_cast<std::int64_t>(last_taken) +
                             (exponent_negative ? -1 : 1) * static_cast<std::int64_t>(exponent);
  const unsigned long power_of_ten = static_cast<unsigned long>(scale < 0 ? -scale : scale);
  Real power(extended_bits), digits(extended_bits), wide(extended_bits);
  set_u64(digits.get(), significand);  // below 10^18 < 2^60: exact
  mpfr_ui_pow_ui(power.get(), 10, power_of_ten, MPFR_RNDN);
  const int t = scale < 0 ? mpfr_div(wide.get(), digits.get(), power.get(), MPFR_RNDN)
                          : mpfr_mul(wide.get(), digits.get(), power.get(), MPFR_RNDN);
  into_range(wide.get(), t, extended_range);
  if (mpfr_inf_p(wide.get())) return finish(Read::Kind::overflow, 0);

  // Narrowing: infinity from 2^128, truncation from 2^127, zero below 2^-149,
  // otherwise to nearest in the single format.
  float magnitude;
  if (mpfr_cmp_ui_2exp(wide.get(), 1, 128) >= 0) {
    magnitude = std::numeric_limits<float>::infinity();
  } else if (mpfr_cmp_ui_2exp(wide.get(), 1, -149) < 0) {
    magnitude = 0;
  } else {
    Real narrow(single_bits);
    const bool truncate = mpfr_cmp_ui_2exp(wide.get(), 1, 127) >= 0;
    const int t2 = mpfr_set(narrow.get(), wide.get(), truncate ? MPFR_RNDZ : MPFR_RNDN);
    into_range(narrow.get(), t2, single_range);
    magnitude = mpfr_get_flt(narrow.get(), MPFR_RNDN);
  }
  return finish(Read::Kind::value, sign * magnitude);
}

}  // namespace reference
