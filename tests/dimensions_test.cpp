#include "work/dimensions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "number_text/display.h"

namespace quentravolis {
namespace {

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }
std::string shown(float value) { return std::string(show_number(value).view()); }

struct ShownRow {
  float frequency;
  const char* texts[6];  // wavelength, driven, leg, director, spacing, frequency
};

// The report's figures for the frequencies a ham is likely to type.
TEST(Dimensions, ShownFigures) {
  const ShownRow rows[] = {
      {14.2f, {"65.9", "33.0", "16.5", "31.3", "8.2", "14.2"}},
      {7.15f, {"130.9", "65.5", "32.7", "62.2", "16.4", "7.2"}},
      {21.2f, {"44.2", "22.1", "11.0", "21.0", "5.5", "21.2"}},
      {28.5f, {"32.8", "16.4", "8.2", "15.6", "4.1", "28.5"}},
      {3.8f, {"246.3", "123.2", "61.6", "117.0", "30.8", "3.8"}},
      {1.0f, {"936.0", "468.0", "234.0", "444.6", "117.0", "1.0"}},
      {100.0f, {"9.4", "4.7", "2.3", "4.4", "1.2", "100.0"}},
      {47.0f, {"19.9", "10.0", "5.0", "9.5", "2.5", "47.0"}},
      {11.75f, {"79.7", "39.8", "19.9", "37.8", "10.0", "11.8"}},
      {936.0f, {"1.0", "0.5", "0.2", "0.5", "0.1", "936.0"}},
      {-14.2f, {"-65.9", "-33.0", "-16.5", "-31.3", "-8.2", "-14.2"}},
      {std::numeric_limits<float>::max(), {"0.0", "0.0", "0.0", "0.0", "0.0",
                                            "340282346638528860000000000000000000000.0"}},
  };
  for (const ShownRow& row : rows) {
    const auto result = compute_dimensions(row.frequency);
    ASSERT_FALSE(result.fault) << row.frequency;
    const Dimensions& set = result.value;
    EXPECT_EQ(shown(set.fullwave), row.texts[0]) << row.frequency;
    EXPECT_EQ(shown(set.halfwave), row.texts[1]) << row.frequency;
    EXPECT_EQ(shown(set.lega), row.texts[2]) << row.frequency;
    EXPECT_EQ(shown(set.director), row.texts[3]) << row.frequency;
    EXPECT_EQ(shown(set.space), row.texts[4]) << row.frequency;
    EXPECT_EQ(shown(set.frequency), row.texts[5]) << row.frequency;
  }
}

struct BitsRow {
  const char* what;
  float frequency;
  float halfwave, lega, fullwave, dir, director, space;
};

// Every figure's bits, from an extended-precision evaluation of each step.
TEST(Dimensions, FigureBits) {
  const BitsRow rows[] = {
      {"14.2", 0x1.c66666p+3f, 0x1.07a978p+5f, 0x1.07a978p+4f, 0x1.07a978p+6f, 0x1.a5dbf4p+0f,
       0x1.f4f53p+4f, 0x1.07a978p+3f},
      {"3.8: the director is exactly 117", 0x1.e66666p+1f, 0x1.eca1bp+6f, 0x1.eca1bp+5f,
       0x1.eca1bp+7f, 0x1.8a1af4p+2f, 117.0f, 0x1.eca1bp+4f},
      {"1: the director is 444.6000061", 1.0f, 468.0f, 234.0f, 936.0f, 0x1.766666p+4f,
       0x1.bc999ap+8f, 117.0f},
      {"936: each leg is exactly 0.25", 936.0f, 0.5f, 0.25f, 1.0f, 0x1.99999ap-6f, 0x1.e66666p-2f,
       0.125f},
      {"just above the overflow border: the largest wavelength", 0x1.d40002p-119f,
       0x1.fffffep+126f, 0x1.fffffep+125f, 0x1.fffffep+127f, 0x1.999998p+122f, 0x1.e66664p+126f,
       0x1.fffffep+124f},
  };
  for (const BitsRow& row : rows) {
    const auto result = compute_dimensions(row.frequency);
    ASSERT_FALSE(result.fault) << row.what;
    const Dimensions& set = result.value;
    EXPECT_EQ(bits(set.frequency), bits(row.frequency)) << row.what;
    EXPECT_EQ(bits(set.halfwave), bits(row.halfwave)) << row.what;
    EXPECT_EQ(bits(set.lega), bits(row.lega)) << row.what;
    EXPECT_EQ(bits(set.fullwave), bits(row.fullwave)) << row.what;
    EXPECT_EQ(bits(set.dir), bits(row.dir)) << row.what;
    EXPECT_EQ(bits(set.director), bits(row.director)) << row.what;
    EXPECT_EQ(bits(set.space), bits(row.space)) << row.what;
  }
}

struct FaultRow {
  const char* what;
  float frequency;
  Fault fault;
};

TEST(Dimensions, Faults) {
  const float infinity = std::numeric_limits<float>::infinity();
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
  EXPECT_FALSE(compute_dimensions(infinity).fault);
}

// An infinite frequency is no fault: every length is a zero of its sign,
// except the director, a difference of equal zeros, which is +0.
TEST(Dimensions, InfiniteFrequencies) {
  const float infinity = std::numeric_limits<float>::infinity();
  const auto positive = compute_dimensions(infinity);
  ASSERT_FALSE(positive.fault);
  EXPECT_EQ(shown(positive.value.frequency), "+INF");
  for (float figure : {positive.value.halfwave, positive.value.lega, positive.value.fullwave,
                       positive.value.director, positive.value.space}) {
    EXPECT_EQ(bits(figure), bits(0.0f));
  }
  const auto negative = compute_dimensions(-infinity);
  ASSERT_FALSE(negative.fault);
  EXPECT_EQ(shown(negative.value.frequency), "-INF");
  EXPECT_EQ(shown(negative.value.halfwave), "-0.0");
  EXPECT_EQ(shown(negative.value.space), "-0.0");
  EXPECT_EQ(shown(negative.value.director), "0.0");
}

}  // namespace
}  // namespace quentravolis
