#include "number_text/display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace quentravolis {
namespace {

struct DisplayRow {
  float value;
  const char* text;
};

// Rows are named by their value, exactly: several share one text.
std::string exactly(float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%a (%.9g)", static_cast<double>(value), static_cast<double>(value));
  return text;
}

template <std::size_t N>
void expect_rows(const DisplayRow (&rows)[N]) {
  for (const DisplayRow& row : rows) {
    EXPECT_EQ(std::string(show_number(row.value).view()), row.text) << "for " << exactly(row.value);
  }
}

TEST(Display, TenthsRoundToEven) {
  const DisplayRow rows[] = {
      {14.2f, "14.2"},   {14.25f, "14.2"},      {14.75f, "14.8"},      {0.25f, "0.2"},
      {0.75f, "0.8"},    {2.25f, "2.2"},
      // Held below the written midpoint, so they go down.
      {0.95f, "0.9"},    {0.35f, "0.3"},
      // Held above it.
      {7.15f, "7.2"},    {11.75f, "11.8"},   {0.05f, "0.1"},   {0.15f, "0.2"},
  };
  expect_rows(rows);
}

TEST(Display, SignsAndCarries) {
  const DisplayRow rows[] = {
      {9.96f, "10.0"},        {0.96f, "1.0"},         {99999.96f, "100000.0"},
      {0.0f, "0.0"},          {-0.0f, "-0.0"},        {0.04f, "0.0"},
      {-0.04f, "-0.0"},       {0x1p-149f, "0.0"},     {-0x1p-149f, "-0.0"},
      {-14.2f, "-14.2"},      {1.0f, "1.0"},          {936.0f, "936.0"},
  };
  expect_rows(rows);
}

TEST(Display, EighteenDigitsFromTenToTheEighteenth) {
  const DisplayRow rows[] = {
      // The largest value below 10^18 is shown exactly.
      {0x1.bc16d4p+59f, "999999915587272704.0"},
      {0x1.bc16d6p+59f, "999999984306749440.0"},
      // From 10^18 on, digits past the 18th are zeros.
      {0x1.bc16d8p+59f, "1000000053026226180.0"},
      {1e20f, "100000002004087734000.0"},
      {-1e20f, "-100000002004087734000.0"},
      {std::numeric_limits<float>::max(), "340282346638528860000000000000000000000.0"},
      // 39 digits, whose 18th is not a zero: a count of 40 digits would
      // show one digit too few before the zeros.
      {0x1.f00022p+127f, "329648887755622399000000000000000000000.0"},
      {-std::numeric_limits<float>::max(), "-340282346638528860000000000000000000000.0"},
  };
  expect_rows(rows);
}

TEST(Display, InfinityAndNotANumberShowTheirSign) {
  const float infinity = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const DisplayRow rows[] = {
      {infinity, "+INF"}, {-infinity, "-INF"}, {nan, "+NAN"}, {-nan, "-NAN"},
  };
  expect_rows(rows);
}

}  // namespace
}  // namespace quentravolis
