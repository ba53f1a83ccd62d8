/*
 * Runs compute_dimensions over tables of frequencies and checks each outcome at two levels: the
 * text show_number makes of a figure, and the figure's exact bits. The text rows pin down what a
 * reader sees to one decimal, while the bit rows catch a change in the last place that rounding to
 * tenths would hide. Both walk the result of figures() by index, so the columns of the tables
 * depend on its order. Frequencies that give no result are checked by their fault alone, and
 * infinite ones have a test of their own.
 */
#include "work/dimensions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include "number_text/display.h"

namespace quentravolis {
namespace {

// Comparing bits rather than floats tells -0.0 from 0.0, which compare equal as floats.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }
// The text is copied into a string, so it stays valid after the object returned by show_number is
// gone.
std::string shown(float value) { return std::string(show_number(value).view()); }

// Taken from the return type of figures() without calling it. A row with too many entries does not
// compile, but one with too few does, its missing texts null and its missing figures zero, so a
// new figure needs a new column in every row.
constexpr std::size_t figure_count = std::tuple_size_v<decltype(Dimensions{}.figures())>;

struct ShownRow {
  float frequency;
  const char* texts[figure_count];  // in the order of Dimensions::figures()
};

// The texts of every figure for the frequencies a ham is likely to type
// (dir is never shown, but its text is checked as well).
TEST(Dimensions, ShownFigures) {
  // For 14.2 the driven length is 468 / 14.2, about 32.96, shown as 33.0; its half 16.48 gives
  // 16.5 and its double 65.92 gives 65.9. At 936 the half is exactly 0.25, a tie that goes to the
  // even tenth, 0.2.
  const ShownRow rows[] = {
      {14.2f, {"14.2", "33.0", "16.5", "65.9", "1.6", "31.3", "8.2"}},
      {7.15f, {"7.2", "65.5", "32.7", "130.9", "3.3", "62.2", "16.4"}},
      {21.2f, {"21.2", "22.1", "11.0", "44.2", "1.1", "21.0", "5.5"}},
      {28.5f, {"28.5", "16.4", "8.2", "32.8", "0.8", "15.6", "4.1"}},
      {3.8f, {"3.8", "123.2", "61.6", "246.3", "6.2", "117.0", "30.8"}},
      {1.0f, {"1.0", "468.0", "234.0", "936.0", "23.4", "444.6", "117.0"}},
      {100.0f, {"100.0", "4.7", "2.3", "9.4", "0.2", "4.4", "1.2"}},
      {47.0f, {"47.0", "10.0", "5.0", "19.9", "0.5", "9.5", "2.5"}},
      {11.75f, {"11.8", "39.8", "19.9", "79.7", "2.0", "37.8", "10.0"}},
      {936.0f, {"936.0", "0.5", "0.2", "1.0", "0.0", "0.5", "0.1"}},
      {-14.2f, {"-14.2", "-33.0", "-16.5", "-65.9", "-1.6", "-31.3", "-8.2"}},
      {std::numeric_limits<float>::max(),
       {"340282346638528860000000000000000000000.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}},
  };
  for (const ShownRow& row : rows) {
    const auto result = compute_dimensions(row.frequency);
    // A fault ends the whole test here, before any figures are read from a result that has none to
    // check.
    ASSERT_FALSE(result.fault) << row.frequency;
    const auto figures = result.value.figures();
    for (std::size_t i = 0; i < figure_count; ++i) {
      EXPECT_EQ(shown(figures[i].value), row.texts[i]) << row.frequency << ", " << figures[i].name;
    }
  }
}

struct BitsRow {
  const char* what;
  float figures[figure_count];  // in the order of Dimensions::figures(), the frequency first
};

// Every figure's bits, from an extended-precision evaluation of each step.
TEST(Dimensions, FigureBits) {
  // In the overflow border row the driven length rounds to the last float below 2^127, so doubling
  // it gives the largest finite float. The fault table holds the next lower frequency, where the
  // doubling reaches 2^128.
  const BitsRow rows[] = {
      {"14.2", {0x1.c66666p+3f, 0x1.07a978p+5f, 0x1.07a978p+4f, 0x1.07a978p+6f, 0x1.a5dbf4p+0f, 0x1.f4f53p+4f,
                0x1.07a978p+3f}},
      {"3.8: the director is exactly 117", {0x1.e66666p+1f, 0x1.eca1bp+6f, 0x1.eca1bp+5f, 0x1.eca1bp+7f,
                                             0x1.8a1af4p+2f, 117.0f, 0x1.eca1bp+4f}},
      {"1: the director is 444.6000061", {1.0f, 468.0f, 234.0f, 936.0f, 0x1.766666p+4f, 0x1.bc999ap+8f, 117.0f}},
      {"936: each leg is exactly 0.25", {936.0f, 0.5f, 0.25f, 1.0f, 0x1.99999ap-6f, 0x1.e66666p-2f, 0.125f}},
      {"just above the overflow border: the largest wavelength",
       {0x1.d40002p-119f, 0x1.fffffep+126f, 0x1.fffffep+125f, 0x1.fffffep+127f, 0x1.999998p+122f,
        0x1.e66664p+126f, 0x1.fffffep+124f}},
      // The director is halfwave minus the stored dir, which here is one
      // unit above halfwave * 0.95 rounded.
      {"14.15: the director is not halfwave * 0.95", {0x1.c4ccccp+3f, 0x1.0897fap+5f, 0x1.0897fap+4f,
                                                       0x1.0897fap+6f, 0x1.a7599p+0f, 0x1.f6ba5cp+4f, 0x1.0897fap+3f}},
      {"14.35: nor here", {0x1.cb3334p+3f, 0x1.04e7eap+5f, 0x1.04e7eap+4f, 0x1.04e7eap+6f, 0x1.a1731p+0f,
                           0x1.efb8a4p+4f, 0x1.04e7eap+3f}},
  };
  for (const BitsRow& row : rows) {
    // The first column is both the input and the first expected figure, so the loop also checks
    // that the frequency comes back unchanged.
    const auto result = compute_dimensions(row.figures[0]);
    ASSERT_FALSE(result.fault) << row.what;
    const auto figures = result.value.figures();
    for (std::size_t i = 0; i < figure_count; ++i) {
      EXPECT_EQ(bits(figures[i].value), bits(row.figures[i])) << row.what << ", " << figures[i].name;
    }
  }
}

struct FaultRow {
  const char* what;
  float frequency;
  Fault fault;
};

TEST(Dimensions, Faults) {
  // At 0x1.d4p-119 the driven length is 2^127, which still fits a float; it is the doubled length
  // that overflows. At half that frequency the quotient itself is already 2^128.
  const FaultRow rows[] = {
      {"zero", 0.0f, Fault::divide_by_zero},
      {"negative zero", -0.0f, Fault::divide_by_zero},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), Fault::invalid_operation},
      {"negative not a number", -std::numeric_limits<float>::quiet_NaN(), Fault::invalid_operation},
      {"468 * 2^-128: the driven length itself is 2^128", 0x1.d4p-120f, Fault::overflow},
      {"468 * 2^-127: the wavelength is 2^128", 0x1.d4p-119f, Fault::overflow},
      {"negative, at the border", -0x1.d4p-119f, Fault::overflow},
      {"smallest normal", std::numeric_limits<float>::min(), Fault::overflow},
      {"largest subnormal", 0x1.fffffcp-127f, Fault::overflow},
      {"smallest subnormal", 0x1p-149f, Fault::overflow},
  };
  for (const FaultRow& row : rows) {
    EXPECT_EQ(compute_dimensions(row.frequency).fault, row.fault) << row.what;
  }
}

// An infinite frequency is no fault: every length is a zero of its sign,
// except the director, a difference of equal zeros, which is +0.
TEST(Dimensions, InfiniteFrequencies) {
  const float infinity = std::numeric_limits<float>::infinity();
  const auto positive = compute_dimensions(infinity);
  ASSERT_FALSE(positive.fault);
  EXPECT_EQ(shown(positive.value.frequency), "+INF");
  for (const Figure& figure : positive.value.figures()) {
    // The frequency is skipped because it stays infinite.
    if (figure.name != "frequency") {
      EXPECT_EQ(bits(figure.value), bits(0.0f)) << figure.name;
    }
  }
  // 468 over minus infinity is -0, and scaling keeps that sign, but -0 minus -0 is +0 when
  // rounding to nearest. The shown texts are enough here, as they carry the sign of a zero.
  const auto negative = compute_dimensions(-infinity);
  ASSERT_FALSE(negative.fault);
  EXPECT_EQ(shown(negative.value.frequency), "-INF");
  EXPECT_EQ(shown(negative.value.halfwave), "-0.0");
  EXPECT_EQ(shown(negative.value.space), "-0.0");
  EXPECT_EQ(shown(negative.value.director), "0.0");
}

}  // namespace
}  // namespace quentravolis
