#include "soft_float/binary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "soft_float/extended.h"

namespace quentravolis {
namespace {

using Kind = Binary::Kind;

struct RoundingRow {
  const char* border;
  Exact exact;
  int precision;
  int min_exponent;
  Rounded expected;
};

TEST(RoundNearestEven, TiesCarriesStickyAndFloors) {
  const RoundingRow rows[] = {
      {"exact fit", {0b1011, 0, false}, 4, -100, {0b1011, 0}},
      {"short value is widened", {0b1, 3, false}, 4, -100, {0b1000, 0}},
      {"below half", {0b10110, 0, false}, 4, -100, {0b1011, 1}},
      {"tie to even stays", {0b10101, 0, false}, 4, -100, {0b1010, 1}},
      {"tie to even goes up", {0b10111, 0, false}, 4, -100, {0b1100, 1}},
      {"sticky turns a tie up", {0b10101, 0, true}, 4, -100, {0b1011, 1}},
      {"above half", {0b101011, 0, false}, 4, -100, {0b1011, 2}},
      {"carry renormalises", {0b11111, 0, false}, 4, -100, {0b1000, 2}},
      {"floor rounds a subnormal", {0b1011, -10, false}, 4, -8, {0b11, -8}},
      {"floor tie to even", {0b0110, -10, false}, 4, -8, {0b10, -8}},
      {"below half of the floor", {0b1, -10, false}, 4, -9, {0, -9}},
      {"exactly half of the floor", {0b1, -10, false}, 4, -9, {0, -9}},
      {"half of the floor with sticky", {0b10, -11, true}, 4, -9, {1, -9}},
      {"128-bit value to 64 bits, tie", {(u128{1} << 127) | (u128{1} << 63), 0, false}, 64, -100,
       {u128{1} << 63, 64}},
      {"whole 128 bits cut: above half", {(u128{1} << 127) | 1, -128, false}, 1, 0, {1, 0}},
      {"whole 128 bits cut: tie to zero", {u128{1} << 127, -128, false}, 1, 0, {0, 0}},
      {"integer rounding of 2.5", {0b101, -1, false}, 64, 0, {2, 0}},
      {"integer rounding of 3.5", {0b111, -1, false}, 64, 0, {4, 0}},
      {"64 ones and a tie carry out of the word", {(u128{UINT64_MAX} << 1) | 1, 0, false}, 64, -100,
       {std::uint64_t{1} << 63, 2}},
  };
  for (const RoundingRow& row : rows) {
    const Rounded got = round(row.exact, row.precision, row.min_exponent, RoundingMode::nearest_even);
    EXPECT_TRUE(got.m == row.expected.m) << row.border;
    if (got.m != 0) {
      EXPECT_EQ(got.exponent, row.expected.exponent) << row.border;
    }
  }
}

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Operations that do not reach the arithmetic: signed zeros, infinities, and
// the faults in the order invalid, divide by zero, overflow.
TEST(ExtendedOperations, SpecialOperandsAndFaults) {
  const Binary one = Binary::of_float(1.0f);
  const Binary zero = Binary::zero_of(false);
  const Binary minus_zero = Binary::zero_of(true);
  const Binary infinity = Binary::infinite(false);
  const Binary nan = Binary::quiet_nan(false);

  EXPECT_EQ(extended_quotient(one, zero).fault, Fault::divide_by_zero);
  EXPECT_EQ(extended_quotient(one, minus_zero).fault, Fault::divide_by_zero);
  EXPECT_EQ(extended_quotient(zero, zero).fault, Fault::invalid_operation);
  EXPECT_EQ(extended_quotient(one, nan).fault, Fault::invalid_operation);
  EXPECT_EQ(extended_quotient(nan, zero).fault, Fault::invalid_operation);
  EXPECT_EQ(extended_quotient(infinity, infinity).fault, Fault::invalid_operation);
  EXPECT_EQ(extended_product(infinity, zero).fault, Fault::invalid_operation);
  EXPECT_EQ(extended_difference(infinity, infinity).fault, Fault::invalid_operation);

  EXPECT_EQ(bits(round_result_to_single(extended_quotient(one, Binary::infinite(true))).value), bits(-0.0f));
  EXPECT_EQ(bits(round_result_to_single(extended_quotient(infinity, zero)).value),
            bits(std::numeric_limits<float>::infinity()));
  EXPECT_EQ(bits(round_result_to_single(extended_difference(minus_zero, minus_zero)).value), bits(0.0f));
  EXPECT_EQ(bits(round_result_to_single(extended_difference(minus_zero, zero)).value), bits(-0.0f));
  EXPECT_EQ(bits(round_result_to_single(extended_difference(one, one)).value), bits(0.0f));

  // Beyond the extended range, and beyond the single range only.
  const Binary huge{Kind::finite, false, 1, 16383};
  EXPECT_EQ(extended_product(huge, Binary::of_double(2.0)).fault, Fault::overflow);
  const Binary big{Kind::finite, false, 1, 127};
  EXPECT_FALSE(extended_product(big, Binary::of_double(2.0)).fault);
  EXPECT_EQ(round_result_to_single(extended_product(big, Binary::of_double(2.0))).fault, Fault::overflow);
  EXPECT_FALSE(round_result_to_single(extended_product(big, Binary::of_double(1.0))).fault);
}

#if defined(__x86_64__) || defined(__i386__)
// On x86 the hardware's long double is the 64-bit-significand format, and a
// long double result converted to float is exactly the two roundings.
static_assert(std::numeric_limits<long double>::digits == 64);

Binary of_long_double(long double value) {
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(value), &exponent);
  const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  return {Kind::finite, std::signbit(value), m, exponent - 64};
}

enum class Op { quotient, product, difference };

struct HardRow {
  const char* border;
  Op op;
  long double a;
  long double b;
};

float hardware(Op op, long double a, long double b) {
  volatile long double x = a;
  volatile long double y = b;
  volatile long double r = 0;
  switch (op) {
    case Op::quotient: r = x / y; break;
    case Op::product: r = x * y; break;
    case Op::difference: r = x - y; break;
  }
  return static_cast<float>(r);
}

Outcome<float> emulated(Op op, const Binary& a, const Binary& b) {
  switch (op) {
    case Op::quotient: return round_result_to_single(extended_quotient(a, b));
    case Op::product: return round_result_to_single(extended_product(a, b));
    case Op::difference: return round_result_to_single(extended_difference(a, b));
  }
  return {};
}

TEST(ExtendedOperations, MatchTheHardwareOnHardCases) {
  const long double midpoint = 1.0L + 0x1p-24L;  // halfway between 1 and the next float
  const long double ulp64 = 0x1p-63L;
  const HardRow rows[] = {
      {"single tie to even, down", Op::product, midpoint, 1.0L},
      {"single tie to even, up", Op::product, 1.0L + 3 * 0x1p-24L, 1.0L},
      {"first rounding makes a tie from above", Op::quotient, midpoint * 3 + ulp64, 3.0L},
      {"first rounding makes a tie from below", Op::quotient, midpoint * 3 - ulp64, 3.0L},
      {"first rounding keeps above the tie", Op::quotient, midpoint * 3 + 4 * ulp64, 3.0L},
      {"product tie at the first rounding", Op::product, 1.0L + 0x1p-23L, 1.0L + 0x1p-41L + 0x1p-63L},
      {"468 / f", Op::quotient, 468.0L, 14.199999809265136719L},
      {"halfwave * 0.05", Op::product, 32.957748413085938L, 0.05000000000000000277L},
      {"halfwave - dir", Op::difference, 32.957748413085938L, 1.6478874683380127L},
      {"overflow border: just below", Op::product, 0x1.fffffep127L, 1.0L},
      {"overflow border: rounds up to infinity", Op::product, 0x1.ffffffp127L, 1.0L},
      {"overflow border: just under the tie", Op::product, 0x1.ffffffp127L - 0x1p64L, 1.0L},
      {"subnormal result", Op::quotient, 0x1p-140L, 0x1p10L},
      {"subnormal result, tie to even", Op::product, 0x3p-150L, 1.0L},
      {"below the smallest subnormal", Op::product, 0x1p-151L, 1.0L},
      {"subnormal operand", Op::quotient, 468.0L, 0x1p-149L},
      {"far apart difference", Op::difference, 1.0L, 0x1p-100L},
      {"cancelling difference", Op::difference, 1.0L + 0x1p-23L, 1.0L},
      {"difference of opposite signs", Op::difference, 1.5L, -0x1p-70L},
  };
  for (const HardRow& row : rows) {
    const float expected = hardware(row.op, row.a, row.b);
    const Outcome<float> got = emulated(row.op, of_long_double(row.a), of_long_double(row.b));
    if (std::isinf(expected)) {
      EXPECT_EQ(got.fault, Fault::overflow) << row.border;
    } else {
      ASSERT_FALSE(got.fault) << row.border;
      EXPECT_EQ(bits(got.value), bits(expected)) << row.border;
    }
  }
}
// Narrow significands, as stored figures have, take the shortcuts: a
// difference within one 64-bit word, a product or quotient by a power of
// two. Each row sits on a border of a shortcut.
TEST(ExtendedOperations, ShortcutsMatchTheHardware) {
  struct Row {
    const char* border;
    Op op;
    Binary a;
    Binary b;
    long double wide_a;
    long double wide_b;
  };
  const auto single = [](float x) { return Binary::of_float(x); };
  const auto wide = [](float x) { return static_cast<long double>(x); };
  const float gap_40 = 0x1.000002p-40f;  // a 24-bit significand 40 places below 1.0's
  const float gap_41 = 0x1.000002p-41f;  // one place further: beyond the word
  const Row rows[] = {
      {"difference 40 places apart, in the word", Op::difference, single(1.0f), single(gap_40), 1.0L, wide(gap_40)},
      {"difference 41 places apart, beyond the word", Op::difference, single(1.0f), single(gap_41), 1.0L,
       wide(gap_41)},
      {"difference of a wide operand and a narrow one above its exponent", Op::difference, Binary::of_double(1.5),
       single(0x1p-10f), 1.5L, 0x1p-10L},
      {"product by two", Op::product, single(0x1.fffffep127f), Binary::of_double(2.0), 0x1.fffffep127L, 2.0L},
      {"product by two into the normal range", Op::product, single(0x1p-149f), Binary::of_double(2.0), 0x1p-149L,
       2.0L},
      {"quotient by two into a subnormal tie", Op::quotient, single(0x3p-149f), Binary::of_double(2.0), 0x3p-149L,
       2.0L},
  };
  for (const Row& row : rows) {
    const float expected = hardware(row.op, row.wide_a, row.wide_b);
    const Outcome<float> got = emulated(row.op, row.a, row.b);
    if (std::isinf(expected)) {
      EXPECT_EQ(got.fault, Fault::overflow) << row.border;
    } else {
      ASSERT_FALSE(got.fault) << row.border;
      EXPECT_EQ(bits(got.value), bits(expected)) << row.border;
    }
  }
}
#else
TEST(ExtendedOperations, MatchTheHardwareOnHardCases) {
  GTEST_SKIP() << "needs the hardware long double of x86, the 64-bit-significand format";
}
#endif

}  // namespace
}  // namespace quentravolis
