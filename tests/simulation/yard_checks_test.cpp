// The yard's decisions after the cut list: the beam as built and trimmed,
// the word on its spacing, and an SWR meter's reading typed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "simulation/yard.h"

namespace quentravolis::simulation {
namespace {

CutList cut_of(float mhz) { return cut_list(compute_dimensions(mhz).value); }

// Built long: the cut list simulates at 14.35 MHz, the beam measured 14.0.
TEST(TrimmedBeam, ScaledAsBuiltThenTheWiresTrimmedNotTheSpacing) {
  struct Row {
    const char* why;
    double simulated, measured;
  } rows[] = {
      {"built long: the minimum measured below the simulated", 14.35, 14.0},
      {"built short", 14.1, 14.5},
      {"built as simulated", 14.25, 14.25},
  };
  const CutList cut = cut_of(14.2f);
  for (const Row& row : rows) {
    const Trim trimming = trim(cut, row.measured, 14.2);
    const Wires wires = trimmed_beam(cut, trimming, row.simulated, row.measured);
    const double built = row.simulated / row.measured;
    EXPECT_DOUBLE_EQ(wires.leg_m, cut.leg_a.exact_m * built + trimming.leg_cm / 100) << row.why;
    EXPECT_DOUBLE_EQ(wires.director_m, cut.director.exact_m * built + trimming.director_cm / 100) << row.why;
    // Trimmed with the wires it would move the minimum the check is about;
    // as built even where the beam was built as simulated.
    EXPECT_DOUBLE_EQ(wires.spacing_m, cut.spacing.exact_m * built) << row.why;
  }
}

// Within the tolerance (0.1 % of the target, or the sweep's step where it
// is coarser) the spacing may stay; off the way the trim went, the spacing
// left as built is why, and it changes by its share of the scale, named
// widen or narrow; off the other way it is not the cause.
TEST(SpacingVerdict, WidenOrNarrowOnlyBeyondTheTolerance) {
  const CutList cut = cut_of(14.2f);
  const double typed = trim_tolerance_mhz(14.2, std::nullopt);
  struct Row {
    const char* why;
    double measured_mhz, trimmed_mhz, tolerance_mhz;
    SpacingChange change;
    double spacing_cm;
    std::string tail;
  } rows[] = {
      {"on the target", 14.0, 14.2, typed, SpacingChange::stays, 0, "14.2000 MHz, 0.00 % above 14.2: the spacing may stay."},
      {"0.099 % above", 14.0, 14.2141, typed, SpacingChange::stays, 0, "14.2141 MHz, 0.10 % above 14.2: the spacing may stay."},
      {"0.099 % below", 14.0, 14.186, typed, SpacingChange::stays, 0, "14.1860 MHz, 0.10 % below 14.2: the spacing may stay."},
      // The spacing's share of the trim, 2.511 m times 14.0 / 14.2 - 1: shortened, it was left too wide.
      {"0.14 % below after shortening", 14.0, 14.18, typed, SpacingChange::narrow, 3.5366,
       "14.1800 MHz, 0.14 % below 14.2: narrow the spacing by 3.5 cm (1 3/8 in) too."},
      {"1.3 % above after shortening: not the spacing", 14.0, 14.3877, typed, SpacingChange::stays, 0,
       "14.3877 MHz, 1.32 % above 14.2: the spacing may stay."},
      {"0.2 % above after lengthening", 14.4, 14.2284, typed, SpacingChange::widen, 3.5366,
       "14.2284 MHz, 0.20 % above 14.2: widen the spacing by 3.5 cm (1 3/8 in) too."},
      // A sweep in steps of 0.5 % tells no nearer than its step.
      {"0.35 % above, a coarse sweep", 14.4, 14.25, trim_tolerance_mhz(14.2, 0.071), SpacingChange::stays, 0,
       "14.2500 MHz, 0.35 % above 14.2: the spacing may stay."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const Trim trimming = trim(cut, row.measured_mhz, 14.2, row.tolerance_mhz);
    const SpacingVerdict verdict = spacing_verdict(trimming, row.trimmed_mhz, 14.2, row.tolerance_mhz);
    EXPECT_EQ(verdict.change, row.change);
    EXPECT_NEAR(verdict.spacing_cm, row.spacing_cm, 1e-3);
    EXPECT_EQ(verdict.words, trimming.advice + " Trimmed so, with the spacing as it is, the simulation puts the minimum at " + row.tail);
  }
  const Trim trimming = trim(cut, 14.0, 14.2);
  EXPECT_EQ(spacing_verdict(trimming, 14.2, 14.19999980926513671875, typed).change, SpacingChange::stays)
      << "the target as the program holds it, to six digits";
  EXPECT_EQ(checking_words(trimming), trimming.advice + " Simulating the trimmed beam\u2026");
}

TEST(TrimTolerance, TheSweepsStepOrATenthOfAPerCent) {
  EXPECT_DOUBLE_EQ(trim_tolerance_mhz(14.2, std::nullopt), 0.0142) << "a reading typed";
  EXPECT_DOUBLE_EQ(trim_tolerance_mhz(14.2, 0.005), 0.0142) << "a fine sweep";
  EXPECT_DOUBLE_EQ(trim_tolerance_mhz(14.2, 0.071), 0.071) << "a coarse sweep";
}

// A minimum within the tolerance is left as it is: nearer than the sweep tells.
TEST(Trim, WithinTheToleranceLeaveIt) {
  const CutList cut = cut_of(14.2f);
  const Trim near = trim(cut, 14.2067, 14.2, trim_tolerance_mhz(14.2, 0.0142));
  EXPECT_TRUE(near.leave);
  EXPECT_EQ(near.advice, "Your minimum is at 14.2067 MHz, 0.05 % above 14.2, within 0.0142 MHz of it, nearer than a measurement repeats: leave it.");
  EXPECT_FALSE(trim(cut, 14.2067, 14.2).leave) << "no tolerance asked: the trim as before";
  EXPECT_FALSE(trim(cut, 14.22, 14.2, trim_tolerance_mhz(14.2, std::nullopt)).leave);
}

// A dipole's sweep is not this beam's: its 70 ohms against the beam's 36.
TEST(UnlikeWarning, BothFiguresNamed) {
  EXPECT_EQ(unlike_warning(70, 1.4, 36, 1.07).value_or(""),
            "Not like this beam: 70 \u03a9 at its minimum where the beam has 36 \u03a9 (more than 1.5 times apart); read as it "
            "is, but check that it is this beam's sweep, through its own feed line.");
  EXPECT_EQ(unlike_warning(20, 2.5, 36, 1.07).value_or("").find("Not like this beam: 20 \u03a9 at its minimum where the beam has 36 \u03a9"), 0u)
      << "too little resistance, the resistance said first";
  EXPECT_EQ(unlike_warning(38, 1.8, 36, 1.07).value_or(""),
            "Not like this beam: an SWR of 1.80 at its minimum where the beam has 1.07 (more than 1.5 times apart); read as it "
            "is, but check that it is this beam's sweep, through its own feed line.");
  EXPECT_FALSE(unlike_warning(38, 1.3, 36, 1.07)) << "a beam like it";
  EXPECT_FALSE(unlike_warning(53, 1.5, 36, 1.07)) << "at the factor itself";
  EXPECT_FALSE(unlike_warning(0, 0, 36, 1.07)) << "a reading typed: nothing to compare";
}

TEST(Reading, AFrequencyNearTheBeamsTheCommaSaid) {
  struct Row {
    const char* typed;
    double target, mhz;
    bool comma;
    const char* words;
  } rows[] = {
      {"14.15", 14.2, 14.15, false, "Measured: the lowest SWR at 14.15 MHz."},
      {" 14.15\n", 14.2, 14.15, false, "Measured: the lowest SWR at 14.15 MHz."},
      {"1.415e1", 14.2, 14.15, false, "Measured: the lowest SWR at 14.15 MHz."},
      {"14,15", 14.2, 14.15, true, "Measured: the lowest SWR at 14.15 MHz (14,15 read with its comma as the decimal point)."},
      {" ,5 ", 0.55, 0.5, true, "Measured: the lowest SWR at 0.5 MHz (,5 read with its comma as the decimal point)."},
      // 10 % off is a beam cut far out, still this beam.
      {"15.6", 14.2, 15.6, false, "Measured: the lowest SWR at 15.6 MHz."},
      // 20 % each side is the border, kept.
      {"12", 10, 12, false, "Measured: the lowest SWR at 12 MHz."},
      {"8", 10, 8, false, "Measured: the lowest SWR at 8 MHz."},
  };
  for (const Row& row : rows) {
    const auto read = read_reading(row.typed, row.target);
    ASSERT_TRUE(std::holds_alternative<Reading>(read)) << row.typed << ": " << std::get<std::string>(read);
    const Reading& reading = std::get<Reading>(read);
    EXPECT_EQ(reading.mhz, row.mhz) << row.typed;
    EXPECT_EQ(reading.comma, row.comma) << row.typed;
    EXPECT_EQ(reading.words, row.words) << row.typed;
  }
}

TEST(Reading, RefusedWithTheReason) {
  struct Row {
    std::string typed;
    double target;
    std::string reason;
  } rows[] = {
      {"", 14.2, "nothing is not a frequency in MHz"},
      {"  ", 14.2, "nothing is not a frequency in MHz"},
      {"fourteen", 14.2, "fourteen is not a frequency in MHz"},
      {"0", 14.2, "0 is not a frequency in MHz"},
      {"-14.2", 14.2, "-14.2 is not a frequency in MHz"},
      {"14,15,2", 14.2, "14,15,2 is not a frequency in MHz"},
      {"14.15 MHz", 14.2, "14.15 MHz is not a frequency in MHz"},
      {"0x0E", 14.2, "0x0E is not a frequency in MHz"},
      {"Infinity", 14.2, "Infinity is not a frequency in MHz"},
      {"1e999", 14.2, "1e999 is not a frequency in MHz"},
      {std::string(41, 'x'), 14.2, std::string(40, 'x') + "\u2026 is not a frequency in MHz"},
      {"1e41", 14.2, "1e+41 MHz is more than 20 % from the beam's 14.2 MHz: not a reading of this beam"},
      {"17.1", 14.2, "17.1 MHz is more than 20 % from the beam's 14.2 MHz: not a reading of this beam"},
      {"11,3", 14.19999980926513671875, "11.3 MHz is more than 20 % from the beam's 14.2 MHz: not a reading of this beam"},
      {"12.01", 10, "12.01 MHz is more than 20 % from the beam's 10 MHz: not a reading of this beam"},
      {"7.99", 10, "7.99 MHz is more than 20 % from the beam's 10 MHz: not a reading of this beam"},
  };
  for (const Row& row : rows) {
    const auto read = read_reading(row.typed, row.target);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << row.typed;
    EXPECT_EQ(std::get<std::string>(read), row.reason) << row.typed;
  }
}

// Inches to metres by the inch's definition; shown in the other unit to a
// tenth, the way round it was typed (6 in is 15.2 cm, not 2.4).
TEST(Allowance, TypedInItsUnitShownInTheOther) {
  struct Row {
    const char* typed;
    AllowanceUnit unit;
    double metres;
    const char* in_cm;
    const char* in_inches;
  } rows[] = {
      {"6", AllowanceUnit::in, 0.1524, "15.2", "6"},
      {" 15.2 ", AllowanceUnit::cm, 0.152, "15.2", "6"},
      {"10", AllowanceUnit::cm, 0.1, "10", "3.9"},
      {"2.25", AllowanceUnit::in, 0.05715, "5.7", "2.25"},
      {"0", AllowanceUnit::in, 0, "0", "0"},
      {"", AllowanceUnit::cm, 0, "0", "0"},
  };
  for (const Row& row : rows) {
    for (const auto& [shown, text] : {std::pair{AllowanceUnit::cm, row.in_cm}, std::pair{AllowanceUnit::in, row.in_inches}}) {
      const auto read = read_allowance(row.typed, row.unit, shown);
      ASSERT_TRUE(std::holds_alternative<Allowance>(read)) << row.typed << ": " << std::get<std::string>(read);
      EXPECT_DOUBLE_EQ(std::get<Allowance>(read).metres, row.metres) << row.typed;
      EXPECT_EQ(std::get<Allowance>(read).shown_text, text) << row.typed;
    }
  }
  struct Refused {
    const char* typed;
    AllowanceUnit unit;
    const char* reason;
  } refused[] = {
      {"-1", AllowanceUnit::in, "the allowance must be 0 or more"},
      {"6,5", AllowanceUnit::cm, "the allowance 6,5 is not a number of centimetres"},
      {"six", AllowanceUnit::in, "the allowance six is not a number of inches"},
      {"1e999", AllowanceUnit::in, "the allowance 1e999 is not a number of inches"},
  };
  for (const Refused& row : refused) {
    const auto read = read_allowance(row.typed, row.unit, row.unit);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << row.typed;
    EXPECT_EQ(std::get<std::string>(read), row.reason) << row.typed;
  }
  EXPECT_EQ(allowance_unit_named("in"), AllowanceUnit::in);
  EXPECT_EQ(allowance_unit_named("cm"), AllowanceUnit::cm);
  EXPECT_FALSE(allowance_unit_named("mm"));
}

}  // namespace
}  // namespace quentravolis::simulation
