// An unsigned 128-bit integer held in two 64-bit words, for compilers that
// have no built-in one (GCC on 32-bit targets such as armhf). It does what
// the arithmetic asks of unsigned __int128 and behaves as it does: every
// operation wraps modulo 2^128, a shift takes a count from 0 to 127, and
// division takes a nonzero divisor below 2^64, as every one the program
// divides by is (a significand or a power of five).
#pragma once

#include <cassert>
#include <concepts>
#include <cstdint>

namespace quentravolis {

class TwoWordUnsigned {
 public:
  constexpr TwoWordUnsigned() = default;
  // Implicit, as a 64-bit value converts to the built-in type.
  constexpr TwoWordUnsigned(std::uint64_t low) : low_(low) {}  // NOLINT(google-explicit-constructor)
  static constexpr TwoWordUnsigned of_words(std::uint64_t high, std::uint64_t low) {
    TwoWordUnsigned value(low);
    value.high_ = high;
    return value;
  }
  constexpr std::uint64_t high_word() const { return high_; }
  constexpr std::uint64_t low_word() const { return low_; }

  // To a narrower integer: the low bits, as the built-in conversion keeps.
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  constexpr explicit operator T() const {
    return static_cast<T>(low_);
  }
  constexpr explicit operator bool() const { return (high_ | low_) != 0; }

  friend constexpr bool operator==(TwoWordUnsigned a, TwoWordUnsigned b) {
    return a.high_ == b.high_ && a.low_ == b.low_;
  }
  friend constexpr bool operator<(TwoWordUnsigned a, TwoWordUnsigned b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend constexpr bool operator>(TwoWordUnsigned a, TwoWordUnsigned b) { return b < a; }
  friend constexpr bool operator<=(TwoWordUnsigned a, TwoWordUnsigned b) { return !(b < a); }
  friend constexpr bool operator>=(TwoWordUnsigned a, TwoWordUnsigned b) { return !(a < b); }

  friend constexpr TwoWordUnsigned operator~(TwoWordUnsigned a) { return of_words(~a.high_, ~a.low_); }
  friend constexpr TwoWordUnsigned operator&(TwoWordUnsigned a, TwoWordUnsigned b) {
    return of_words(a.high_ & b.high_, a.low_ & b.low_);
  }
  friend constexpr TwoWordUnsigned operator|(TwoWordUnsigned a, TwoWordUnsigned b) {
    return of_words(a.high_ | b.high_, a.low_ | b.low_);
  }

  // The low words' sum wraps below either addend exactly when it carries.
  friend constexpr TwoWordUnsigned operator+(TwoWordUnsigned a, TwoWordUnsigned b) {
    const std::uint64_t low = a.low_ + b.low_;
    return of_words(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr TwoWordUnsigned operator-(TwoWordUnsigned a, TwoWordUnsigned b) {
    return of_words(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }

  // A word shifted by 64 is undefined in C++: 0 and 64 and beyond are cases
  // of their own.
  friend constexpr TwoWordUnsigned operator<<(TwoWordUnsigned a, int shift) {
    assert(shift >= 0 && shift < 128);
    if (shift == 0) return a;
    if (shift >= 64) return of_words(a.low_ << (shift - 64), 0);
    return of_words((a.high_ << shift) | (a.low_ >> (64 - shift)), a.low_ << shift);
  }
  friend constexpr TwoWordUnsigned operator>>(TwoWordUnsigned a, int shift) {
    assert(shift >= 0 && shift < 128);
    if (shift == 0) return a;
    if (shift >= 64) return of_words(0, a.high_ >> (shift - 64));
    return of_words(a.high_ >> shift, (a.low_ >> shift) | (a.high_ << (64 - shift)));
  }

  // Modulo 2^128: the low words' whole product, and the cross products'
  // low words in the high word.
  friend constexpr TwoWordUnsigned operator*(TwoWordUnsigned a, TwoWordUnsigned b) {
    const TwoWordUnsigned low = full_product(a.low_, b.low_);
    return of_words(low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_);
  }

  friend constexpr TwoWordUnsigned operator/(TwoWordUnsigned a, TwoWordUnsigned b);
  friend constexpr TwoWordUnsigned operator%(TwoWordUnsigned a, TwoWordUnsigned b);

 private:
  struct Division;

  // The 128-bit product of two words, from the four products of their halves.
  static constexpr TwoWordUnsigned full_product(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t half = 0xffff'ffff;
    const std::uint64_t ll = (a & half) * (b & half), lh = (a & half) * (b >> 32);
    const std::uint64_t hl = (a >> 32) * (b & half), hh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (ll >> 32) + (lh & half) + (hl & half);  // below 3 * 2^32
    return of_words(hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & half));
  }

  static constexpr Division divide(TwoWordUnsigned a, TwoWordUnsigned b);

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

struct TwoWordUnsigned::Division {
  TwoWordUnsigned quotient;
  TwoWordUnsigned rest;
};

// Divisor below 2^64 and nonzero. The high word divides in the hardware's
// 64-bit division; the low word's 64 bits then come down one at a time onto
// a remainder below the divisor. Doubled, that remainder can pass 2^64: the
// bit shifted out is then a carry that makes it surely at least the divisor.
constexpr TwoWordUnsigned::Division TwoWordUnsigned::divide(TwoWordUnsigned a, TwoWordUnsigned b) {
  assert(b.high_ == 0 && b.low_ != 0);
  const std::uint64_t divisor = b.low_;
  TwoWordUnsigned quotient = of_words(a.high_ / divisor, 0);
  std::uint64_t rest = a.high_ % divisor;
  for (int bit = 63; bit >= 0; --bit) {
    const bool carry = (rest >> 63) != 0;
    rest = (rest << 1) | ((a.low_ >> bit) & 1);
    if (carry || rest >= divisor) {
      rest -= divisor;
      quotient.low_ |= std::uint64_t{1} << bit;
    }
  }
  return {quotient, rest};
}

constexpr TwoWordUnsigned operator/(TwoWordUnsigned a, TwoWordUnsigned b) {
  return TwoWordUnsigned::divide(a, b).quotient;
}
constexpr TwoWordUnsigned operator%(TwoWordUnsigned a, TwoWordUnsigned b) { return TwoWordUnsigned::divide(a, b).rest; }

}  // namespace quentravolis
