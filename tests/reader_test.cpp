#include "number_text/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace quentravolis {
namespace {

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

constexpr float infinity = std::numeric_limits<float>::infinity();

struct ValueRow {
  const char* input;
  float value;
  std::size_t consumed;  // white space included
};

void expect_value(const std::string& input, float value, std::size_t consumed, const char* label) {
  CharSource source(input);
  const auto read = read_number(source);
  ASSERT_FALSE(read.fault) << label;
  ASSERT_TRUE(read.value) << label;
  if (std::isnan(value)) {
    EXPECT_TRUE(std::isnan(*read.value)) << label;
    EXPECT_EQ(std::signbit(*read.value), std::signbit(value)) << label;
  } else {
    EXPECT_EQ(bits(*read.value), bits(value)) << label << " read as " << *read.value;
  }
  EXPECT_EQ(source.taken(), consumed) << label;
}

TEST(Reader, Syntax) {
  const ValueRow rows[] = {
      {"14.2", 0x1.c66666p+3f, 4},
      {"14.2\r\n", 0x1.c66666p+3f, 4},
      {" \t\r\n\n\v\f 14.2 MHz\n", 0x1.c66666p+3f, 12},
      {".5", 0.5f, 2},
      {"5.", 5.0f, 2},
      {"+7", 7.0f, 2},
      {"-14.2", -0x1.c66666p+3f, 5},
      {"007.50", 7.5f, 6},
      {"12e", 12.0f, 3},
      {"12E+", 12.0f, 4},
      {"12e-x", 12.0f, 4},
      {"1.5e1", 15.0f, 5},
      {"15e-1", 1.5f, 5},
      {"1e+-5", 1.0f, 3},
      {"1e-+5", 1.0f, 3},  // one sign only, whichever comes first
      {"14.2.3", 0x1.c66666p+3f, 4},
      {"+INF", infinity, 4},
      {"-INFINITY", -infinity, 4},
      {"+NAN", std::numeric_limits<float>::quiet_NaN(), 4},
      {"-NAN", -std::numeric_limits<float>::quiet_NaN(), 4},
      {"-0", -0.0f, 2},
      {"-.0e7", -0.0f, 5},
      {"0e99999", 0.0f, 7},
      {"-000e-99999", -0.0f, 11},
  };
  for (const ValueRow& row : rows) expect_value(row.input, row.value, row.consumed, row.input);
}

struct NoNumberRow {
  const char* input;
  std::size_t consumed;  // a sign, a point or matched letters stay taken
};

TEST(Reader, NoNumber) {
  const NoNumberRow rows[] = {
      {"", 0},      {"  \n\n ", 5}, {"x14.2", 0}, {"INF", 0},   {"NAN", 0},
      {"+inf", 1},  {"-", 1},       {"+", 1},     {".", 1},     {"-.", 2},
      {"+.e5", 2},  {"+IN5", 3},    {"-NAX", 3},  {"+-1", 1},   {"-+1", 1},
      {"e5", 0},
  };
  for (const NoNumberRow& row : rows) {
    CharSource source(row.input);
    const auto read = read_number(source);
    EXPECT_FALSE(read.fault) << row.input;
    EXPECT_FALSE(read.value) << row.input;
    EXPECT_EQ(source.taken(), row.consumed) << row.input;
  }
}

TEST(Reader, ValueBits) {
  const ValueRow rows[] = {
      // Ties of the narrowing go to the even neighbour.
      {"16777217", 0x1p24f, 8},
      {"16777219", 0x1.000004p24f, 8},
      // Only 18 significant digits count, and the rest are dropped, not
      // rounded: this lies above the midpoint 1 + 2^-24 but reads below it.
      {"1.0000000596046447753906251", 1.0f, 27},
      {"1.00000005960464478", 0x1.000002p0f, 19},
      {"123456789012345678999", 0x1.ac53a8p+66f, 21},
      {"0.000000000000000000000000000000000000000000000000000000000000000001e66", 1.0f, 71},
      // Powers of ten beyond 10^27 are themselves rounded first.
      {"1e28", 0x1.027e72p+93f, 4},
      {"1e30", 0x1.93e594p+99f, 4},
      {"1e-30", 0x1.4484cp-100f, 5},
      // Divided by 10^28 (a full 64-bit significand above the digits'), the
      // quotient lies just below a single midpoint and rounds up onto it in
      // 64 bits, then to the even neighbour above: truncating it reads 0x1.fb0fc6p-36.
      {"288231166364893987e-28", 0x1.fb0fc8p-36f, 22},
      // Subnormals, and the smallest value below which everything is zero.
      {"1e-40", 0x1.16c2p-133f, 5},
      {"3.5e-45", 0x1p-148f, 7},
      {"1.5e-45", 0x1p-149f, 7},
      {"1e-45", 0.0f, 5},
      {"-1e-45", -0.0f, 6},
      {"1e-50", 0.0f, 5},
      // Just below 2^127 the value still rounds to nearest: truncated, it
      // would read 0x1.c363cap126.
      {"1.5e38", 0x1.c363ccp126f, 6},
      // From 2^127 up to 2^128 the value is truncated, so it never becomes
      // infinite; from 2^128 on it is infinity.
      {"1.70141199e38", 0x1p127f, 13},
      {"3.4028236e38", 0x1.fffffep127f, 12},
      {"-3.4028236e38", -0x1.fffffep127f, 13},
      {"3.40282367e38", infinity, 13},
      {"1e40", infinity, 4},
      // Exponents beyond 4932 give infinity or zero without arithmetic.
      {"1e4932", infinity, 6},
      {"1e5000", infinity, 6},
      {"-1e5000", -infinity, 7},
      {"1e-5000", 0.0f, 7},
      {"123e-4932", 0.0f, 9},
  };
  for (const ValueRow& row : rows) expect_value(row.input, row.value, row.consumed, row.input);
}

// A value beyond the extended range with an exponent in range overflows
// while it is scaled; a tiny one never does.
TEST(Reader, ScalingOverflow) {
  const char* overflowing[] = {"2e4932", "1.19e4932", "-1.19e4932", "100000000000000000000e4920"};
  for (const char* input : overflowing) {
    CharSource source(input);
    EXPECT_EQ(read_number(source).fault, Fault::overflow) << input;
  }
  const std::string many_digits = "1" + std::string(5000, '0');
  CharSource source(many_digits);
  EXPECT_EQ(read_number(source).fault, Fault::overflow);
  expect_value("1.18e4932", infinity, 9, "just inside the extended range");
  expect_value("0." + std::string(30000, '0') + "1e4932", 0.0f, 30008, "far below it");
}

TEST(Reader, LengthLimit) {
  const std::size_t limit = max_number_length;
  expect_value(std::string(limit, '0') + "5", 0.0f, limit, "the character after the limit");
  expect_value("  " + std::string(limit - 1, '0') + "7e", 7.0f, limit + 2,
               "white space is not part of the number");
  expect_value("-" + std::string(limit - 3, '0') + "1e" + "5", -1.0f, limit,
               "an exponent letter at the limit");
  // A run of blank lines longer than any buffer, then a number.
  expect_value(std::string(1 << 20, '\n') + "14.2", 0x1.c66666p+3f, (1u << 20) + 4, "1 MiB of blanks");
}

// The reader pulls from a refilled buffer one character ahead and never
// asks for more once the number has ended.
TEST(Reader, StopsAtTheEndOfTheNumber) {
  struct Chunks {
    const char* parts[3];
    int next = 0;
  };
  Chunks chunks{{"  1", "4.", "2\n"}};
  const CharSource::Refill refill = [](void* context, char* buffer, std::size_t) -> std::size_t {
    auto& c = *static_cast<Chunks*>(context);
    if (c.next == 3) {
      ADD_FAILURE() << "read past the line that ended the number";
      return 0;
    }
    const std::string_view part = c.parts[c.next++];
    part.copy(buffer, part.size());
    return part.size();
  };
  char buffer[8];
  CharSource source(refill, &chunks, buffer, sizeof buffer);
  const auto read = read_number(source);
  ASSERT_TRUE(read.value);
  EXPECT_EQ(bits(*read.value), bits(0x1.c66666p+3f));
  EXPECT_EQ(source.taken(), 6u);
}

// Blanks are passed over a block of 64 at a time within each refill of the
// buffer. Whatever the offset of the first other character, in a block, at a
// block's edge or across a refill, it stops the blanks and stays unread;
// bytes above 127 are never blanks.
TEST(Reader, SkipsBlanksABlockAtATime) {
  struct Text {
    std::string_view rest;
  };
  const CharSource::Refill refill = [](void* context, char* buffer, std::size_t) -> std::size_t {
    auto& text = *static_cast<Text*>(context);
    const std::size_t size = std::min<std::size_t>(text.rest.size(), 100);  // not a block multiple
    text.rest.copy(buffer, size);
    text.rest.remove_prefix(size);
    return size;
  };
  const std::string blanks = " \t\n\v\f\r";
  for (const char stop : {'7', 'x', '\0', '\x85', '\xa0', '\x8d'}) {
    for (std::size_t offset = 0; offset < 300; ++offset) {
      std::string input;
      for (std::size_t i = 0; i < offset; ++i) input += blanks[(i * 7 + offset) % blanks.size()];
      input += stop;
      input += "  9";
      Text text{input};
      char buffer[100];
      CharSource source(refill, &text, buffer, sizeof buffer);
      const auto read = read_number(source);
      const std::string label = "stop " + std::to_string(static_cast<unsigned char>(stop)) +
                                " after " + std::to_string(offset) + " blanks";
      if (stop == '7') {
        ASSERT_TRUE(read.value) << label;
        EXPECT_EQ(bits(*read.value), bits(7.0f)) << label;
        EXPECT_EQ(source.taken(), offset + 1) << label;
      } else {
        EXPECT_FALSE(read.value) << label;
        EXPECT_EQ(source.taken(), offset) << label;
        EXPECT_EQ(source.peek(), static_cast<unsigned char>(stop)) << label;
      }
    }
  }
}

}  // namespace
}  // namespace quentravolis
