/*
 * Holds a two-word 128-bit integer to the results of the compiler's own unsigned __int128.
 * Operands are built as the built-in type, split into words, run through the operator under test,
 * joined again and compared as hex text with the same operation done natively. Hand-picked rows
 * pin the borders between the words, and a seeded random run mixes them. Without the built-in type
 * a single skipped test takes the place of them all.
 */
#include "soft_float/two_word.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace quentravolis {
namespace {

#if defined(__SIZEOF_INT128__)

// The two-word integer stands in for the built-in one where a compiler has
// none, so every row is checked against the built-in one here.
using Builtin = unsigned __int128;
constexpr std::uint64_t ones = UINT64_MAX;
constexpr std::uint64_t top = std::uint64_t{1} << 63;

// The high word is widened before the shift, since shifting a 64-bit value by 64 is undefined.
constexpr Builtin builtin(std::uint64_t high, std::uint64_t low) { return (Builtin{high} << 64) | low; }
TwoWordUnsigned two_words(Builtin value) {
  return TwoWordUnsigned::of_words(static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value));
}
Builtin back(TwoWordUnsigned value) { return builtin(value.high_word(), value.low_word()); }
std::string hex(Builtin value) {
  // Sixteen digits, the separator, sixteen more and the NUL take 34 bytes. Printing goes word by
  // word because printf has no conversion for 128 bits.
  char text[40];
  std::snprintf(text, sizeof text, "%016llx'%016llx", static_cast<unsigned long long>(value >> 64),
                static_cast<unsigned long long>(value));
  return text;
}

// Every operation on a and b, two words against the built-in type. The
// divisor is b's low word, nonzero, as the division requires.
void expect_alike(Builtin a, Builtin b, const std::string& row) {
  SCOPED_TRACE(row + ": a = " + hex(a) + ", b = " + hex(b));
  const TwoWordUnsigned x = two_words(a), y = two_words(b);
  EXPECT_EQ(hex(back(x + y)), hex(a + b)) << "+";
  EXPECT_EQ(hex(back(x - y)), hex(a - b)) << "-";
  // Unless a equals b, one of the two differences drops below zero, so each unequal pair also
  // checks the wrap modulo 2^128.
  EXPECT_EQ(hex(back(y - x)), hex(b - a)) << "- reversed";
  EXPECT_EQ(hex(back(x * y)), hex(a * b)) << "*";
  EXPECT_EQ(hex(back(x & y)), hex(a & b)) << "&";
  EXPECT_EQ(hex(back(x | y)), hex(a | b)) << "|";
  EXPECT_EQ(hex(back(~x)), hex(~a)) << "~";
  EXPECT_EQ(x == y, a == b);
  EXPECT_EQ(x < y, a < b);
  EXPECT_EQ(x <= y, a <= b);
  EXPECT_EQ(x > y, a > b);
  EXPECT_EQ(x >= y, a >= b);
  EXPECT_EQ(static_cast<bool>(x), a != 0);
  // b's high word plays no part here: builtin(9, top) divides by 2^63. A low word of zero skips
  // both checks, as dividing the built-in type by zero is undefined.
  const auto divisor = static_cast<std::uint64_t>(b);
  if (divisor != 0) {
    EXPECT_EQ(hex(back(x / divisor)), hex(a / divisor)) << "/";
    EXPECT_EQ(hex(back(x % divisor)), hex(a % divisor)) << "%";
  }
}

// The borders where a word's carry, borrow or bit crosses into the other.
TEST(TwoWordUnsigned, CarriesBorrowsAndProductsOfFullWords) {
  struct Row {
    const char* name;
    Builtin a, b;
  };
  // Worked results: 7:2^63 plus 9:2^63 has a low sum of exactly 2^64, leaving low 0 and high 7 + 9
  // + 1 = 17. Two full words multiply to high 2^64 - 2, low 1.
  const Row rows[] = {
      {"low words' sum carries exactly", builtin(0, ones), 1},
      {"low words' sum carries with both tops set", builtin(7, top), builtin(9, top)},
      {"low words' sum one short of a carry", builtin(0, ones - 1), 1},
      {"carry out of the top wraps to zero", builtin(ones, ones), 1},
      {"carry and a full low sum", builtin(1, ones), builtin(2, ones)},
      {"low word borrows: 2^64 - 1", builtin(1, 0), 1},
      {"borrow below zero wraps to all ones", 0, 1},
      {"equal low words borrow nothing", builtin(5, 42), builtin(3, 42)},
      {"full words' product", ones, ones},
      {"full words' product, one high word set", builtin(1, ones), ones},
      {"both high words set: the product wraps", builtin(ones, ones), builtin(ones, ones)},
      {"halves' middle sum carries", builtin(0, 0xffff'ffff'ffff'ffff), 0xffff'ffff'0000'0001},
      {"high words differ, low words the other way", builtin(1, 0), builtin(0, ones)},
      {"equal values", builtin(top, 1), builtin(top, 1)},
      {"zero", 0, 0},
  };
  for (const Row& row : rows) expect_alike(row.a, row.b, row.name);
}

TEST(TwoWordUnsigned, ShiftsAcrossTheWordBorder) {
  const Builtin values[] = {1,
                            builtin(0, ones),
                            builtin(ones, 0),
                            builtin(ones, ones),
                            builtin(0x8000'0000'0000'0001, 3),
                            builtin(0x0123'4567'89ab'cdef, 0xfedc'ba98'7654'3210)};
  for (const Builtin value : values) {
    // Shifts stop at 127 because the built-in type's shift by 128 is undefined. 0 and 64 are the
    // borders where a shift of one word by 64 less the count, or by the count itself, would be
    // undefined.
    for (const int shift : {0, 1, 63, 64, 65, 127}) {
      SCOPED_TRACE(hex(value) + " shifted by " + std::to_string(shift));
      EXPECT_EQ(hex(back(two_words(value) << shift)), hex(value << shift)) << "<<";
      EXPECT_EQ(hex(back(two_words(value) >> shift)), hex(value >> shift)) << ">>";
    }
  }
}

// Quotients whose high word is zero, one or full; remainders of zero and of
// the divisor less one; the largest divisor, and the smallest.
TEST(TwoWordUnsigned, DivisionByLargeAndSmallDivisors) {
  struct Row {
    const char* name;
    Builtin dividend;
    std::uint64_t divisor;
  };
  // In the doubled remainder row, the high word 2^63 is below the divisor 2^63 + 1, yet twice it
  // is 2^64, more than a word holds; the quotient is 2^64 - 2, remainder 2. 10^38 is multiplied
  // out of smaller factors because no integer literal reaches that far.
  const Row rows[] = {
      {"all ones by the largest divisor", builtin(ones, ones), ones},
      {"all ones by one", builtin(ones, ones), 1},
      {"all ones by ten", builtin(ones, ones), 10},
      {"below the divisor times 2^64: high quotient word zero", builtin(ones - 1, ones), ones},
      {"the divisor times 2^64 exactly", builtin(ones, 0), ones},
      {"a remainder of the divisor less one", builtin(0, ones - 1), ones},
      {"a doubled remainder passing 2^64", builtin(top, 0), top + 1},
      {"by 2^63", builtin(ones, ones), top},
      {"exact: 10^38 by 5^27", Builtin{100'000'000'000'000'000} * 100'000'000'000'000'000 * 10'000,
       7'450'580'596'923'828'125},
      {"below the divisor", 41, 42},
      {"zero", 0, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(hex(back(two_words(row.dividend) / row.divisor)), hex(row.dividend / row.divisor)) << "/";
    EXPECT_EQ(hex(back(two_words(row.dividend) % row.divisor)), hex(row.dividend % row.divisor)) << "%";
  }
}

// Random words whose high and low halves are often all ones or zero, where
// carries and borrows run furthest, and random shifts.
TEST(TwoWordUnsigned, SeededRandomOperands) {
  // The fixed seed draws the same sequence on every run, so a failing row number can be found
  // again.
  std::mt19937_64 random(20261224);
  // A quarter of the words are zero, a quarter all ones, the rest random. Each return has the same
  // type, which the deduced return type requires.
  const auto word = [&random] {
    switch (random() % 4) {
      case 0: return std::uint64_t{0};
      case 1: return ones;
      default: return static_cast<std::uint64_t>(random());
    }
  };
  for (int i = 0; i < 20000; ++i) {
    const Builtin a = builtin(word(), word()), b = builtin(word(), word());
    expect_alike(a, b, "random row " + std::to_string(i));
    const auto shift = static_cast<int>(random() % 128);
    ASSERT_EQ(hex(back(two_words(a) << shift)), hex(a << shift)) << "<< " << shift;
    ASSERT_EQ(hex(back(two_words(a) >> shift)), hex(a >> shift)) << ">> " << shift;
    // The checks in expect_alike don't end the test themselves; this stops at the first bad row
    // instead of reporting thousands.
    if (::testing::Test::HasFailure()) return;
  }
}

#else
// Reports a skip, so a build that compared nothing doesn't count as a pass.
TEST(TwoWordUnsigned, NeedsTheBuiltInTypeToCompareWith) {
  GTEST_SKIP() << "no unsigned __int128 here: the two words are checked on x86-64";
}
#endif

}  // namespace
}  // namespace quentravolis
