#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "soft_float/binary.h"
#include "soft_float/extended.h"
#include "soft_float/round.h"
#include "work/fault_word.h"

namespace quentravolis {
namespace {

using Kind = Binary::Kind;
constexpr RoundingMode nearest = RoundingMode::nearest_even;
constexpr RoundingMode toward_zero = RoundingMode::toward_zero;

struct RoundingRow {
  const char* border;
  Exact exact;
  int precision;
  int floor;
  RoundingMode mode;
  Rounded expected;
};

TEST(Round, TiesCarriesStickyAndFloors) {
  const RoundingRow rows[] = {
      {"exact fit", {0b1011, 0, false}, 4, -100, nearest, {0b1011, 0}},
      {"short value is widened", {0b1, 3, false}, 4, -100, nearest, {0b1000, 0}},
      {"below half", {0b10110, 0, false}, 4, -100, nearest, {0b1011, 1}},
      {"tie to even stays", {0b10101, 0, false}, 4, -100, nearest, {0b1010, 1}},
      {"tie to even goes up", {0b10111, 0, false}, 4, -100, nearest, {0b1100, 1}},
      {"sticky turns a tie up", {0b10101, 0, true}, 4, -100, nearest, {0b1011, 1}},
      {"above half", {0b101011, 0, false}, 4, -100, nearest, {0b1011, 2}},
      {"carry renormalises", {0b11111, 0, false}, 4, -100, nearest, {0b1000, 2}},
      {"floor rounds a subnormal", {0b1011, -10, false}, 4, -8, nearest, {0b11, -8}},
      {"floor tie to even", {0b0110, -10, false}, 4, -8, nearest, {0b10, -8}},
      {"below half of the floor, odd", {0b101, -11, false}, 4, -9, nearest, {1, -9}},
      {"exactly half of the floor", {0b1, -10, false}, 4, -9, nearest, {0, -9}},
      {"half of the floor with sticky", {0b10, -11, true}, 4, -9, nearest, {1, -9}},
      {"128-bit value to 64 bits, tie", {(u128{1} << 127) | (u128{1} << 63), 0, false}, 64, -100, nearest,
       {std::uint64_t{1} << 63, 64}},
      {"whole 128 bits cut: above half", {(u128{1} << 127) | 1, -128, false}, 1, 0, nearest, {1, 0}},
      {"whole 128 bits cut: tie to zero", {u128{1} << 127, -128, false}, 1, 0, nearest, {0, 0}},
      {"integer rounding of 2.5", {0b101, -1, false}, 64, 0, nearest, {2, 0}},
      {"integer rounding of 3.5", {0b111, -1, false}, 64, 0, nearest, {4, 0}},
      {"64 ones and a tie carry out of the word", {(u128{UINT64_MAX} << 1) | 1, 0, false}, 64, -100, nearest,
       {std::uint64_t{1} << 63, 2}},
      {"no floor keeps the smallest exponents", {0b10111, -20000, false}, 4, no_floor, nearest, {0b1100, -19999}},
      // Toward zero the cut-off bits never carry, however far above half.
      {"toward zero: above half", {0b10111, 0, false}, 4, -100, toward_zero, {0b1011, 1}},
      {"toward zero: all ones stay below the carry", {0b11111, 0, true}, 4, -100, toward_zero, {0b1111, 1}},
      {"toward zero: at the floor", {0b1111, -10, false}, 4, -8, toward_zero, {0b11, -8}},
      {"toward zero: 24 bits of 64", {~u128{0} >> 64, -64, false}, 24, -149, toward_zero, {0xff'ffff, -24}},
  };
  for (const RoundingRow& row : rows) {
    const Rounded got = round(row.exact, row.precision, row.floor, row.mode);
    EXPECT_EQ(got.m, row.expected.m) << row.border;
    if (got.m != 0) {
      EXPECT_EQ(got.exponent, row.expected.exponent) << row.border;
    }
  }
}

// The operation tables write their operands as long double literals of up
// to 64 bits: where long double is double (32-bit ARM) they cannot be
// written so, and the platform's digest and transcripts stand for them.
#if LDBL_MANT_DIG >= 64

// What one operation gives: a single-precision result, or the fault that
// stopped it and the step that raised it.
enum class Step : bool { extended, single };
struct Result {
  std::uint32_t bits = 0;
  std::optional<Fault> fault;
  Step step = Step::extended;
  Result(float value) : bits(std::bit_cast<std::uint32_t>(value)) {}  // implicit, so that rows read as values
  Result(Fault raised, Step where) : fault(raised), step(where) {}
};

std::string describe(const Result& result) {
  char text[96];
  if (result.fault) {
    std::snprintf(text, sizeof text, "%s fault, raised by the %s step", std::string(fault_word(*result.fault)).c_str(),
                  result.step == Step::extended ? "extended" : "single");
  } else {
    std::snprintf(text, sizeof text, "0x%08x (%a)", result.bits,
                  static_cast<double>(std::bit_cast<float>(result.bits)));
  }
  return text;
}

enum class Op { quotient, product, difference };

Outcome<Binary> extended(Op op, const Binary& a, const Binary& b) {
  switch (op) {
    case Op::quotient: return extended_quotient(a, b);
    case Op::product: return extended_product(a, b);
    case Op::difference: return extended_difference(a, b);
  }
  return {};
}

Result emulated(Op op, const Binary& a, const Binary& b) {
  const Outcome<Binary> wide = extended(op, a, b);
  if (wide.fault) return {*wide.fault, Step::extended};
  const Outcome<float> single = round_to_single(wide.value);
  if (single.fault) return {*single.fault, Step::single};
  return single.value;
}

// Operands of up to 64 significant bits, written as long double literals:
// exact in the long double of x86 and Windows (64 bits), aarch64 and wasm32
// (113 bits).
Binary wide(long double value) {
  const bool negative = std::signbit(value);
  if (std::isnan(value)) return Binary::quiet_nan(negative);
  if (std::isinf(value)) return Binary::infinite(negative);
  if (value == 0) return Binary::zero_of(negative);
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(value), &exponent);
  return {Kind::finite, negative, static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64};
}
Binary single(float value) { return Binary::of_float(value); }
Binary twice() { return Binary::of_double(2.0); }

struct OperationRow {
  const char* border;
  Op op;
  Binary a;
  Binary b;
  Result expected;
};

constexpr long double infinity = std::numeric_limits<long double>::infinity();
constexpr long double nan = std::numeric_limits<long double>::quiet_NaN();

// Operations that do not reach the arithmetic: signed zeros, infinities, and
// the faults in the order invalid, divide by zero, overflow, in the step
// that raises them.
const OperationRow special_rows[] = {
    {"one over zero", Op::quotient, wide(1), wide(0), {Fault::divide_by_zero, Step::extended}},
    {"one over minus zero", Op::quotient, wide(1), wide(-0.0L), {Fault::divide_by_zero, Step::extended}},
    {"zero over zero", Op::quotient, wide(0), wide(0), {Fault::invalid_operation, Step::extended}},
    {"one over not-a-number", Op::quotient, wide(1), wide(nan), {Fault::invalid_operation, Step::extended}},
    {"not-a-number over zero: invalid before divide", Op::quotient, wide(nan), wide(0),
     {Fault::invalid_operation, Step::extended}},
    {"infinity over infinity", Op::quotient, wide(infinity), wide(infinity),
     {Fault::invalid_operation, Step::extended}},
    {"infinity times zero", Op::product, wide(infinity), wide(0), {Fault::invalid_operation, Step::extended}},
    {"infinity minus infinity", Op::difference, wide(infinity), wide(infinity),
     {Fault::invalid_operation, Step::extended}},
    {"one over minus infinity", Op::quotient, wide(1), wide(-infinity), -0.0f},
    {"infinity over zero", Op::quotient, wide(infinity), wide(0), std::numeric_limits<float>::infinity()},
    {"minus zero minus minus zero", Op::difference, wide(-0.0L), wide(-0.0L), 0.0f},
    {"minus zero minus zero", Op::difference, wide(-0.0L), wide(0), -0.0f},
    {"one minus one", Op::difference, wide(1), wide(1), 0.0f},
    {"beyond the extended range", Op::product, wide(0x1p16383L), twice(), {Fault::overflow, Step::extended}},
    {"beyond the single range only", Op::product, wide(0x1p127L), twice(), {Fault::overflow, Step::single}},
    {"at the top of the single range", Op::product, wide(0x1p127L), wide(1), 0x1p127f},
};

// Double roundings, sticky bits and borders. Each expected value is the x86
// hardware's (a long double operation converted to float), frozen here.
const OperationRow hard_rows[] = {
    {"single tie to even, down", Op::product, wide(0x1.000001p0L), wide(1), 0x1p+0f},
    {"single tie to even, up", Op::product, wide(0x1.000003p0L), wide(1), 0x1.000004p+0f},
    // The exact quotients lie within half a 64-bit unit of the midpoint
    // 1 + 2^-24: the first rounding makes a tie, the second goes to even.
    {"first rounding makes a tie from above", Op::quotient, wide(0x8.000007fffffffffp-3L),
     wide(0xf.ffffffffffffffep-4L), 0x1p+0f},
    {"first rounding makes a tie from below", Op::quotient, wide(0x8.000008000000001p-3L),
     wide(0x8.000000000000001p-3L), 0x1p+0f},
    {"first rounding keeps above the tie", Op::quotient, wide(0xc.00000c000000002p-2L), wide(3), 0x1.000002p+0f},
    {"product tie at the first rounding", Op::product, wide(0x8.00001p-3L), wide(0x8.000000000400001p-3L),
     0x1.000002p+0f},
    {"468 / f", Op::quotient, wide(468), wide(0xe.33333p+0L), 0x1.07a978p+5f},
    {"halfwave * 0.05, 64-bit operands", Op::product, wide(0x8.3d4bc000000009p+2L), wide(0xc.ccccccccccccffep-8L),
     0x1.a5dbf4p+0f},
    {"halfwave - dir, 64-bit operands", Op::difference, wide(0x8.3d4bc000000009p+2L),
     wide(0xd.2edfa000000002bp-3L), 0x1.f4f53p+4f},
    {"overflow border: just below", Op::product, wide(0x1.fffffep127L), wide(1), 0x1.fffffep+127f},
    {"overflow border: rounds up to infinity", Op::product, wide(0x1.ffffffp127L), wide(1),
     {Fault::overflow, Step::single}},
    {"overflow border: just under the tie", Op::product, wide(0x1.ffffffp127L - 0x1p64L), wide(1), 0x1.fffffep+127f},
    {"subnormal result", Op::quotient, wide(0x1p-140L), wide(0x1p10L), 0x0p+0f},
    {"subnormal result, tie to even", Op::product, wide(0x3p-150L), wide(1), 0x1p-148f},
    {"below the smallest subnormal", Op::product, wide(0x1p-151L), wide(1), 0x0p+0f},
    {"subnormal operand", Op::quotient, wide(468), wide(0x1p-149L), {Fault::overflow, Step::single}},
    {"far apart difference", Op::difference, wide(1), wide(0x1p-100L), 0x1p+0f},
    {"cancelling difference", Op::difference, wide(0x1.000002p0L), wide(1), 0x1p-23f},
    {"difference of opposite signs", Op::difference, wide(1.5L), wide(-0x1p-70L), 0x1.8p+0f},
    // The sum's bits below 2^-126 are cut off: only the sticky bit tells
    // the 64-bit rounding that 1 + 2^-24 + 2^-64 + 2^-127 is above its tie.
    {"sum whose cut-off bits decide the first rounding", Op::difference, wide(0x1.000001p0L),
     wide(-(0x1p-64L + 0x1p-127L)), 0x1.000002p+0f},
    // Narrow significands, as stored figures have, take the shortcuts: a
    // difference within one 64-bit word, a product or quotient by a power
    // of two. Each row sits on a border of a shortcut.
    {"difference 40 places apart, in the word", Op::difference, single(1), single(0x1.000002p-40f), 0x1p+0f},
    {"difference 41 places apart, beyond the word", Op::difference, single(1), single(0x1.000002p-41f), 0x1p+0f},
    {"difference of a wide operand and a narrow one above its exponent", Op::difference, Binary::of_double(1.5),
     single(0x1p-10f), 0x1.7fcp+0f},
    {"product by two", Op::product, single(0x1.fffffep127f), twice(), {Fault::overflow, Step::single}},
    {"product by two into the normal range", Op::product, single(0x1p-149f), twice(), 0x1p-148f},
    {"quotient by two into a subnormal tie", Op::quotient, single(0x3p-149f), twice(), 0x1p-148f},
    {"stored halfwave times the double 0.05", Op::product, single(0x1.07a978p+5f), Binary::of_double(0.05),
     0x1.a5dbf4p+0f},
};

template <std::size_t N>
void expect_rows(const OperationRow (&rows)[N]) {
  for (const OperationRow& row : rows) {
    EXPECT_EQ(describe(emulated(row.op, row.a, row.b)), describe(row.expected)) << row.border;
  }
}

TEST(ExtendedOperations, SpecialOperandsAndFaults) { expect_rows(special_rows); }
TEST(ExtendedOperations, HardCases) { expect_rows(hard_rows); }

#if defined(__x86_64__) || defined(__i386__)
// On x86 the hardware's long double is the 64-bit-significand format, and a
// long double result converted to float is exactly the two roundings: the
// frozen rows are checked against it where it exists. Its faults are masked,
// so a fault is its not-a-number or its infinity.
static_assert(std::numeric_limits<long double>::digits == 64);

long double hardware_operand(const Binary& x) {
  switch (x.kind) {
    case Kind::zero: return x.negative ? -0.0L : 0.0L;
    case Kind::infinity: return x.negative ? -infinity : infinity;
    case Kind::nan: return x.negative ? -nan : nan;
    case Kind::finite: break;
  }
  const long double magnitude = std::ldexp(static_cast<long double>(x.m), x.exponent);
  return x.negative ? -magnitude : magnitude;
}

std::string hardware(Op op, const Binary& a, const Binary& b) {
  volatile long double x = hardware_operand(a);
  volatile long double y = hardware_operand(b);
  volatile long double r = 0;
  switch (op) {
    case Op::quotient: r = x / y; break;
    case Op::product: r = x * y; break;
    case Op::difference: r = x - y; break;
  }
  const float result = static_cast<float>(r);
  if (std::isnan(result)) return "not-a-number";
  return describe(result);
}

std::string as_hardware_shows(const Result& expected, const Binary& a, const Binary& b) {
  if (!expected.fault) return describe(expected);
  if (*expected.fault == Fault::invalid_operation) return "not-a-number";
  // Divide by zero and overflow: infinity with the sign of the operands'.
  const bool negative = a.negative != b.negative;
  return describe(negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity());
}

TEST(ExtendedOperations, FrozenRowsMatchTheHardware) {
  const auto check = [](const auto& rows) {
    for (const OperationRow& row : rows) {
      EXPECT_EQ(hardware(row.op, row.a, row.b), as_hardware_shows(row.expected, row.a, row.b)) << row.border;
    }
  };
  check(special_rows);
  check(hard_rows);
}
#endif
#endif  // LDBL_MANT_DIG >= 64

}  // namespace
}  // namespace quentravolis
