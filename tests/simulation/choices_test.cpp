#include "simulation/choices.h"
#include "simulation/case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>

namespace quentravolis::simulation {
namespace {

// The labels carry the constants the deck's GN card gives nec2c.
TEST(GroundChoices, LabelsCarryTheDecksConstants) {
  struct Row {
    Ground ground;
    const char* label;
  } rows[] = {
      {Ground::free, "free space"},
      {Ground::poor, "poor (\u03b5r 5, 0.001 S/m)"},
      {Ground::average, "average (\u03b5r 13, 0.005 S/m)"},
      {Ground::good, "good (\u03b5r 20, 0.0303 S/m)"},
  };
  const auto choices = ground_choices();
  ASSERT_EQ(choices.size(), std::size(rows));
  for (std::size_t at = 0; at < choices.size(); ++at) {
    EXPECT_EQ(choices[at].ground, rows[at].ground) << at;
    EXPECT_EQ(choices[at].label, rows[at].label) << at;
  }
}

// Each wire's label names the gauge nearest its diameter.
TEST(WireChoices, LabelsNameTheNearestGauge) {
  struct Row {
    double diameter_mm;
    const char* label;
  } rows[] = {{1, "1 mm (18 AWG)"}, {2, "2 mm (12 AWG)"}, {4, "4 mm (6 AWG)"}};
  const auto choices = wire_choices();
  ASSERT_EQ(choices.size(), std::size(rows));
  for (std::size_t at = 0; at < choices.size(); ++at) {
    EXPECT_EQ(choices[at].diameter_mm, rows[at].diameter_mm) << at;
    EXPECT_EQ(choices[at].label, rows[at].label) << at;
  }
}

// The wire a case takes unasked is one the panel offers, so that the page
// chooses it first and its first design is the case's own.
TEST(WireChoices, TheCasesOwnWireIsOffered) {
  const auto choices = wire_choices();
  const double unasked = CaseOptions{}.diameter_mm;
  EXPECT_TRUE(std::any_of(choices.begin(), choices.end(), [&](const WireChoice& choice) { return choice.diameter_mm == unasked; }))
      << unasked;
}

// The gauges' own diameters, and diameters between two gauges.
TEST(WireChoices, NearestGaugeOfADiameter) {
  struct Row {
    double diameter_mm;
    int gauge;
  } rows[] = {{0.127, 36}, {0.1601, 34}, {1.024, 18}, {2.053, 12}, {4.115, 6}, {11.68, -3}, {0.8128, 20}, {0.8, 20}, {0.75, 21}};
  for (const Row& row : rows) EXPECT_EQ(nearest_awg(row.diameter_mm), row.gauge) << row.diameter_mm;
}

// Free space in the study's 0.1 % steps; over ground 0.5 %, each ±10 %.
TEST(SweepPlan, StudysStepsInFreeSpaceCoarserOverGround) {
  struct Row {
    Ground ground;
    double from, step;
    int count;
  } rows[] = {
      {Ground::free, -10, 0.1, 201},
      {Ground::poor, -10, 0.5, 41},
      {Ground::average, -10, 0.5, 41},
      {Ground::good, -10, 0.5, 41},
  };
  for (const Row& row : rows) {
    const SweepPlan plan = sweep_plan(row.ground);
    EXPECT_EQ(plan.from_percent, row.from) << name_of(row.ground);
    EXPECT_EQ(plan.step_percent, row.step) << name_of(row.ground);
    EXPECT_EQ(plan.count, row.count) << name_of(row.ground);
    // The last point is +10 % on the nose, not a step short or over.
    EXPECT_NEAR(plan.from_percent + (plan.count - 1) * plan.step_percent, 10, 1e-9) << name_of(row.ground);
  }
}

TEST(HeightUnits, ToMetresAndBack) {
  struct Row {
    const char* why;
    double value;
    HeightUnit unit;
    std::optional<double> mhz;
    double metres;
  } rows[] = {
      {"100 ft is 30.48 m exactly", 100, HeightUnit::ft, std::nullopt, 30.48},
      {"metres are metres", 10, HeightUnit::m, std::nullopt, 10},
      // A wavelength at 14.2 MHz is 21.112 m; the deck's own sum, c first.
      {"half a wavelength at 14.2 MHz", 0.5, HeightUnit::wavelengths, 14.2, 0.5 * 299.792458 / 14.2},
      {"a wavelength at 7.1 MHz", 1, HeightUnit::wavelengths, 7.1, 299.792458 / 7.1},
  };
  for (const Row& row : rows) {
    const auto metres = metres_of_height(row.value, row.unit, row.mhz);
    ASSERT_TRUE(metres) << row.why;
    EXPECT_EQ(*metres, row.metres) << row.why;
    EXPECT_NEAR(*height_in(*metres, row.unit, row.mhz), row.value, 1e-12) << row.why;
  }
  EXPECT_FALSE(metres_of_height(0.5, HeightUnit::wavelengths, std::nullopt)) << "no wavelength before a design";
  EXPECT_FALSE(height_in(10, HeightUnit::wavelengths, std::nullopt)) << "no wavelength before a design";
  for (const char* name : {"ft", "m", "wavelengths"}) EXPECT_STREQ(name_of(*height_unit_named(name)), name);
  for (const char* name : {"", "feet", "M", "\u03bb"}) EXPECT_FALSE(height_unit_named(name)) << name;
}

// The deck places the beam at the height the page's conversion gives.
TEST(HeightUnits, TheDeckPlacesTheBeamAtTheConvertedHeight) {
  const auto figures = compute_dimensions(14.2f);
  DeckOptions options;
  options.ground = Ground::average;
  options.height_wavelengths = 0.5;
  const auto geometry = std::get<Geometry>(model(figures, options));
  EXPECT_EQ(geometry.height, *metres_of_height(0.5, HeightUnit::wavelengths, static_cast<double>(figures.value.frequency)));
}

TEST(HeightUnits, TheOtherUnitsToThreeDigits) {
  struct Row {
    const char* why;
    double metres;
    HeightUnit shown;
    std::optional<double> mhz;
    const char* text;
  } rows[] = {
      {"10 m at 14.2 MHz", 10, HeightUnit::m, 14.2, "= 32.8\u00a0ft = 0.474\u00a0\u03bb"},
      {"33 ft at 14.2 MHz", 33 * 0.3048, HeightUnit::ft, 14.2, "= 10.1\u00a0m = 0.476\u00a0\u03bb"},
      {"half a wavelength shown", 0.5 * 299.792458 / 14.2, HeightUnit::wavelengths, 14.2, "= 34.6\u00a0ft = 10.6\u00a0m"},
      {"no wavelengths before the design frequency is known", 10, HeightUnit::m, std::nullopt, "= 32.8\u00a0ft"},
      {"nor at 0 MHz", 10, HeightUnit::m, 0.0, "= 32.8\u00a0ft"},
      {"a thousand feet and more, no exponent", 1000, HeightUnit::m, std::nullopt, "= 3280\u00a0ft"},
      {"below zero", -1, HeightUnit::m, std::nullopt, "= -3.28\u00a0ft"},
  };
  for (const Row& row : rows) EXPECT_EQ(other_units_text(row.metres, row.shown, row.mhz), row.text) << row.why;
}

// However the height was asked, the result says it in every unit, and
// under a tenth of a wavelength (2.111 m at 14.2 MHz) that it is uncertain.
TEST(HeightFigures, EveryUnitAndUncertainBelowATenthOfAWavelength) {
  struct Row {
    const char* why;
    std::optional<double> metres, wavelengths;
    double feet, in_metres, in_wavelengths;
    bool uncertain;
  } rows[] = {
      {"10 m", 10, std::nullopt, 10 / 0.3048, 10, 10 * 14.2 / 299.792458, false},
      {"2.12 m, just over a tenth", 2.12, std::nullopt, 2.12 / 0.3048, 2.12, 2.12 * 14.2 / 299.792458, false},
      {"2.0 m, under a tenth", 2.0, std::nullopt, 2.0 / 0.3048, 2.0, 2.0 * 14.2 / 299.792458, true},
      {"half a wavelength as asked", std::nullopt, 0.5, 0.5 * 299.792458 / 14.2 / 0.3048, 0.5 * 299.792458 / 14.2, 0.5,
       false},
      {"0.09 wavelength as asked", std::nullopt, 0.09, 0.09 * 299.792458 / 14.2 / 0.3048, 0.09 * 299.792458 / 14.2,
       0.09, true},
  };
  for (const Row& row : rows) {
    const auto height = height_figures(Ground::average, row.metres, row.wavelengths, 14.2);
    ASSERT_TRUE(height) << row.why;
    EXPECT_DOUBLE_EQ(height->metres, row.in_metres) << row.why;
    EXPECT_DOUBLE_EQ(height->feet, row.feet) << row.why;
    EXPECT_DOUBLE_EQ(height->wavelengths, row.in_wavelengths) << row.why;
    EXPECT_EQ(height->uncertain, row.uncertain) << row.why;
  }
  EXPECT_FALSE(height_figures(Ground::free, std::nullopt, std::nullopt, 14.2)) << "free space has no height";
}

TEST(ReadHeight, APlainDecimalNumberAboveTheGroundOrTheSentenceInTheUnitTyped) {
  struct Row {
    const char* text;
    double value;
  } numbers[] = {
      {"10", 10}, {" 10.5 ", 10.5}, {".5", 0.5}, {"33.", 33}, {"+3", 3}, {"1e2", 100}, {"1E-1", 0.1}, {"\t7\n", 7},
      {"1e-300", 1e-300},  // above the ground, however little
  };
  for (const Row& row : numbers) {
    const auto read = read_height(row.text, HeightUnit::m);
    ASSERT_TRUE(std::holds_alternative<double>(read)) << row.text << ": " << std::get<std::string>(read);
    EXPECT_EQ(std::get<double>(read), row.value) << row.text;
  }
  struct Refused {
    const char* text;
    const char* quoted;
  } refused[] = {
      {"", ""},          {" high ", "high"}, {"ten", "ten"},       {"10,5", "10,5"},        {"10 m", "10 m"},
      {"1.2.3", "1.2.3"}, {"0x10", "0x10"},  {"Infinity", "Infinity"}, {".", "."},        {"1e", "1e"},
      {"e5", "e5"},       {"--1", "--1"},
  };
  for (const Refused& row : refused) {
    const auto read = read_height(row.text, HeightUnit::m);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << row.text;
    EXPECT_EQ(std::get<std::string>(read),
              std::string("The height \u201c") + row.quoted + "\u201d is not a number of metres: type one, such as 10.")
        << row.text;
  }
  // The sentence names the unit selected, never another.
  struct InUnit {
    const char* text;
    HeightUnit unit;
    const char* said;
  } in_unit[] = {
      {"ten", HeightUnit::ft, "The height \u201cten\u201d is not a number of feet: type one, such as 33."},
      {"ten", HeightUnit::wavelengths, "The height \u201cten\u201d is not a number of wavelengths: type one, such as 0.5."},
      {"0", HeightUnit::ft, "The height \u201c0\u201d is not above the ground: type more than 0 feet, such as 33."},
      {" -3 ", HeightUnit::m, "The height \u201c-3\u201d is not above the ground: type more than 0 metres, such as 10."},
      {"-0", HeightUnit::wavelengths,
       "The height \u201c-0\u201d is not above the ground: type more than 0 wavelengths, such as 0.5."},
  };
  for (const InUnit& row : in_unit) {
    const auto read = read_height(row.text, row.unit);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << row.text;
    EXPECT_EQ(std::get<std::string>(read), row.said) << row.text << " in " << name_of(row.unit);
  }
}

TEST(QuotedWords, CutToFortyCodePointsWithAnEllipsis) {
  const std::string forty(40, 'x');
  EXPECT_EQ(quoted_words(forty), forty) << "40 stay whole";
  EXPECT_EQ(quoted_words(forty + "y"), forty + "\u2026") << "the 41st is cut";
  // Code points, not bytes: forty λ are 80 bytes and stay whole.
  std::string lambdas;
  for (int at = 0; at < 40; ++at) lambdas += "\u03bb";
  EXPECT_EQ(quoted_words(lambdas), lambdas);
  EXPECT_EQ(quoted_words(lambdas + "\u03bb"), lambdas + "\u2026");
  EXPECT_EQ(quoted_words(std::string(5'000'000, 'z')), std::string(40, 'z') + "\u2026");
}

TEST(NumberTexts, SignificantDigitsAsShortAsReadsBack) {
  struct Row {
    double value;
    const char* three;
    const char* six;
    const char* shortest;
  } rows[] = {
      {32.8083989501, "32.8", "32.8084", "32.8083989501"},
      {14.19999980926513671875, "14.2", "14.2", "14.199999809265137"},
      {1000.4, "1000", "1000.4", "1000.4"},
      {0.00047361, "0.000474", "0.00047361", "0.00047361"},
      {2500000, "2500000", "2500000", "2500000"},
      {-0.0, "0", "0", "0"},
      {0.1, "0.1", "0.1", "0.1"},
      // An exponent where a script writes one, its leading zero dropped.
      {1e41, "1e+41", "1e+41", "1e+41"},
      {1.5e-7, "1.5e-7", "1.5e-7", "1.5e-7"},
      {123456789e15, "1.23e+23", "1.23457e+23", "1.23456789e+23"},
      {1e21, "1e+21", "1e+21", "1e+21"},
      {1e-6, "0.000001", "0.000001", "0.000001"},
      {-2.5, "-2.5", "-2.5", "-2.5"},
      {100, "100", "100", "100"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(three_digits(row.value), row.three) << row.shortest;
    EXPECT_EQ(frequency_words(row.value), row.six) << row.shortest;
    EXPECT_EQ(shortest_text(row.value), row.shortest) << row.shortest;
  }
}

}  // namespace
}  // namespace quentravolis::simulation
