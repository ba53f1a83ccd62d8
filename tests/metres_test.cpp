#include "number_text/metres.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "work/dimensions.h"

namespace quentravolis {
namespace {

struct MetresRow {
  float feet;
  const char* metres;
};

template <std::size_t N>
void expect_rows(const MetresRow (&rows)[N]) {
  for (const MetresRow& row : rows) {
    EXPECT_EQ(std::string(show_metres(row.feet).view()), row.metres) << "for " << row.metres;
  }
}

// 6.25 ft is 190.5 cm exactly: a length of 25/4 feet times an odd number is
// the only kind that lands on a half centimetre.
TEST(Metres, HalfCentimetresGoToEven) {
  const MetresRow rows[] = {
      {6.25f, "1.90"},          {18.75f, "5.72"},  {31.25f, "9.52"},  {43.75f, "13.34"},
      {-6.25f, "-1.90"},        {-18.75f, "-5.72"},
      // One step either side of the tie.
      {0x1.900002p+2f, "1.91"}, {0x1.8ffffep+2f, "1.90"},
  };
  expect_rows(rows);
}

TEST(Metres, ZerosCarriesAndBorders) {
  const MetresRow rows[] = {
      {0.0f, "0.00"},           {-0.0f, "-0.00"},        {1.0f, "0.30"},
      {10.0f, "3.05"},          {100.0f, "30.48"},       {0x1p-149f, "0.00"},
      {-0x1p-149f, "-0.00"},
      // Either side of half a centimetre, 0.5 / 30.48 ft.
      {0x1.0cc434p-6f, "0.01"}, {0x1.0cc432p-6f, "0.00"},
      // 999.99989 cm carries into a new digit.
      {0x1.067798p+5f, "10.00"},
      {std::numeric_limits<float>::max(), "103718059255423596470607435126080758874.11"},
      {-std::numeric_limits<float>::max(), "-103718059255423596470607435126080758874.11"},
  };
  expect_rows(rows);
}

TEST(Metres, InfinityAndNotANumberShowTheirSign) {
  const MetresRow rows[] = {
      {std::numeric_limits<float>::infinity(), "+INF"},
      {-std::numeric_limits<float>::infinity(), "-INF"},
      {std::numeric_limits<float>::quiet_NaN(), "+NAN"},
      {-std::numeric_limits<float>::quiet_NaN(), "-NAN"},
  };
  expect_rows(rows);
}

// The page's labels for 14.2 MHz.
TEST(Metres, TheTypicalDesign) {
  const auto design = compute_dimensions(14.2f);
  ASSERT_FALSE(design.fault);
  const MetresRow rows[] = {
      {design.value.halfwave, "10.05"},
      {design.value.lega, "5.02"},
      {design.value.director, "9.54"},
      {design.value.space, "2.51"},
  };
  expect_rows(rows);
}

}  // namespace
}  // namespace quentravolis
