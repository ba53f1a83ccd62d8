// The reference model itself against the program's documented examples, so
// that a disagreement in the sweep or the fuzz target points at the program.
#include "reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Comparing bit patterns tells -0.0f from 0.0f, which == calls equal, and lets a NaN be compared
// at all.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

reference::Read read_text(const std::string& text) {
  return reference::read(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Each figure is computed from unrounded singles, never from shown text: at 14.2 the halfwave
// 32.9577 shows as 33.0, yet its double shows as 65.9, not 66.0. At 936 the lega is exactly 0.25,
// a tie that shows as 0.2.
TEST(Reference, ShownFigures) {
  struct Row {
    float frequency;
    const char* texts[7];  // frequency, halfwave, lega, fullwave, dir, director, space
  };
  const Row rows[] = {
      {14.2f, {"14.2", "33.0", "16.5", "65.9", "1.6", "31.3", "8.2"}},
      {7.15f, {"7.2", "65.5", "32.7", "130.9", "3.3", "62.2", "16.4"}},
      {3.8f, {"3.8", "123.2", "61.6", "246.3", "6.2", "117.0", "30.8"}},
      {1.0f, {"1.0", "468.0", "234.0", "936.0", "23.4", "444.6", "117.0"}},
      {936.0f, {"936.0", "0.5", "0.2", "1.0", "0.0", "0.5", "0.1"}},
      {-14.2f, {"-14.2", "-33.0", "-16.5", "-65.9", "-1.6", "-31.3", "-8.2"}},
      {std::numeric_limits<float>::infinity(), {"+INF", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}},
  };
  for (const Row& row : rows) {
    const reference::Figures figures = reference::dimensions(row.frequency);
    // A fault leaves the later figures at zero, so comparing their texts would mean nothing; the
    // assertion ends the whole test, not just this row.
    ASSERT_EQ(figures.fault, "") << row.frequency;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(reference::show(figures.value[i]), row.texts[i]) << row.frequency << " " << i;
  }
  // The text 117.0 would hide an error in the last bits, so the director is also compared exactly.
  EXPECT_EQ(reference::dimensions(3.8f).value[5], 117.0f);
}

TEST(Reference, Faults) {
  // 468 * 2^-127 gives a halfwave of 2^127, whose double is 2^128 and overflows. One step up in
  // frequency brings the halfwave down to 2^127 - 2^103, which still doubles within range.
  const float just_above = std::nextafter(std::ldexp(468.0f, -127), 1.0f);
  const struct {
    float frequency;
    const char* word;
  } rows[] = {
      {0.0f, "Divide by 0"},
      {-0.0f, "Divide by 0"},
      {std::numeric_limits<float>::quiet_NaN(), "Domain"},
      {std::ldexp(468.0f, -127), "Overflow"},  // the wavelength leaves the range
      {std::ldexp(468.0f, -128), "Overflow"},  // the driven length itself does
      {0x1p-149f, "Overflow"},
      {just_above, ""},
  };
  for (const auto& row : rows) EXPECT_EQ(reference::dimensions(row.frequency).fault, row.word) << row.frequency;
  EXPECT_EQ(reference::dimensions(just_above).value[3], std::numeric_limits<float>::max());
}

// Ties are judged on the stored single: 14.25 is exact, so 142.5 tenths go to 142, but 0.95f lies
// just below 0.95 and 7.15f just above 7.15, so neither is a tie. 1e20f has 21 digits, so three
// are dropped and return as zeros.
TEST(Reference, Display) {
  const struct {
    float value;
    const char* text;
  } rows[] = {
      {14.25f, "14.2"}, {14.75f, "14.8"}, {0.25f, "0.2"}, {0.75f, "0.8"}, {2.25f, "2.2"},
      {0.95f, "0.9"}, {7.15f, "7.2"}, {9.96f, "10.0"}, {0.96f, "1.0"}, {-0.04f, "-0.0"},
      {-0.0f, "-0.0"}, {0.04f, "0.0"}, {1e20f, "100000002004087734000.0"},
      {std::numeric_limits<float>::max(), "340282346638528860000000000000000000000.0"},
      {-std::numeric_limits<float>::infinity(), "-INF"},
      {-std::numeric_limits<float>::quiet_NaN(), "-NAN"},
  };
  for (const auto& row : rows) EXPECT_EQ(reference::show(row.value), row.text) << row.value;
}

TEST(Reference, Reading) {
  using Kind = reference::Read::Kind;
  const float inf = std::numeric_limits<float>::infinity();
  // 1e4932 still fits below 2^16384, about 1.19e4932, and becomes infinity only on narrowing;
  // 2e4932 already overflows while scaled.
  const struct {
    const char* text;
    Kind kind;
    float value;
    std::size_t consumed;
  } rows[] = {
      {".5", Kind::value, 0.5f, 2},
      {"5.", Kind::value, 5.0f, 2},
      {"12e", Kind::value, 12.0f, 3},
      {"12E-x", Kind::value, 12.0f, 4},
      {"14.2.3", Kind::value, 14.2f, 4},
      {"+INF", Kind::value, inf, 4},
      {"INF", Kind::none, 0, 0},
      {"+inf", Kind::none, 0, 1},
      {"-INX", Kind::none, 0, 3},
      {"1e40", Kind::value, inf, 4},
      {"1e-50", Kind::value, 0, 5},
      {"1e5000", Kind::value, inf, 6},
      {"-1e-5000", Kind::value, -0.0f, 8},
      {"0e99999", Kind::value, 0, 7},
      {"-", Kind::none, 0, 1},
      {"\n\n .", Kind::none, 0, 4},
      {"word", Kind::none, 0, 0},
      {"  -0", Kind::value, -0.0f, 4},
      {"1e4932", Kind::value, inf, 6},
      {"2e4932", Kind::overflow, 0, 6},
      {"1e-4932", Kind::value, 0, 7},
      {"3.4028235e38", Kind::value, 0x1.fffffep127f, 12},  // 2^128 - 2^103 truncated, not infinite
      {"3.4028236e38", Kind::value, 0x1.fffffep127f, 12},
      {"3.5e38", Kind::value, inf, 6},
      {"1.5e-45", Kind::value, 0x1p-149f, 7},
      {"1.0e-45", Kind::value, 0, 7},  // below 2^-149: zero, not rounded up to it
      {"123456789012345678999", Kind::value, 123456789012345678000.0f, 21},
  };
  for (const auto& row : rows) {
    const reference::Read r = read_text(row.text);
    EXPECT_EQ(r.kind, row.kind) << row.text;
    EXPECT_EQ(r.consumed, row.consumed) << row.text;
    // The value column is only a filler in rows of the other kinds.
    if (row.kind == Kind::value) {
      EXPECT_EQ(bits(r.value), bits(row.value)) << row.text;
    }
  }
  EXPECT_EQ(bits(read_text("-NAN").value), 0xffc00000u);
  EXPECT_EQ(read_text(std::string(40000, '1')).consumed, 32767u);
  // With no exponent written, the exponent limit cannot turn this into infinity: 18 digits are
  // kept and the scale is 32767 - 18 = 32749, so the multiplication overflows.
  EXPECT_EQ(read_text(std::string(40000, '1')).kind, Kind::overflow);  // 1.1e32766 beyond the extended range
}

}  // namespace
