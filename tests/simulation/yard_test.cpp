/*
 * Pins down how a design frequency becomes lengths to cut and, after a sweep, advice on altering
 * them. Designs come from compute_dimensions in feet; cut_list turns them into metres as exact,
 * hung and cut lengths, and trim then takes that same cut list with a measured minimum and a
 * target. The texts are compared character by character, so a change of wording or rounding in the
 * yard code shows up here. Apart from the strings held inside shown, the tests share no changing
 * state and can run in any order.
 */
#include "simulation/yard.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace quentravolis::simulation {
namespace {

constexpr double inch = metres_per_inch;

// To the nearest eighth, reduced, carried into inches and feet.
TEST(FeetInches, NearestEighthWithCarry) {
  // The leg's 197.7465 in is 16 ft and 5.7465 in, or 45.97 eighths, which rounds to 46 and reduces
  // to 5 3/4. Rounding has to come before the split into feet and inches: 11.9375 in is 95.5
  // eighths, goes up to 96, and must read 1 ft 0 in rather than 12 in.
  struct Row {
    const char* why;
    double metres;
    const char* text;
  } rows[] = {
      {"the 14.2 MHz leg, 197.7465 in", 16.4788742 * 0.3048, "16 ft 5 3/4 in"},
      {"nothing", 0, "0 in"},
      {"an eighth alone", inch / 8, "1/8 in"},
      {"under a foot", 7.875 * inch, "7 7/8 in"},
      {"halves and quarters reduced", 2.25 * inch, "2 1/4 in"},
      {"eighths kept", 5.375 * inch, "5 3/8 in"},
      {"whole feet", 36 * 12 * inch, "36 ft 0 in"},
      {"feet and an eighth", (12 + 0.125) * inch, "1 ft 1/8 in"},
      {"11.99 in carries into a foot", 11.99 * inch, "1 ft 0 in"},
      {"11 15/16 in: the half eighth rounds up, into a foot", (12 - 1.0 / 16) * inch, "1 ft 0 in"},
      {"just under a half eighth stays", (12 - 1.0 / 16 - 1e-6) * inch, "11 7/8 in"},
      {"35 ft 11.95 in carries into 36 ft", (36 * 12 - 0.05) * inch, "36 ft 0 in"},
      {"below zero keeps its sign", -2.5 * inch, "-2 1/2 in"},
  };
  for (const Row& row : rows) EXPECT_EQ(feet_inches(row.metres), row.text) << row.why;
}

TEST(MetresText, ToTheMillimetre) {
  // Three decimals stay even when they are zeros: 9999.6 mm rounds up to 10.000 m, and 0.4 mm
  // rounds down to 0.000 m.
  EXPECT_EQ(metres_text(16.4788742 * 0.3048), "5.023 m");
  EXPECT_EQ(metres_text(9.9996), "10.000 m");
  EXPECT_EQ(metres_text(0.0004), "0.000 m");
}

TEST(Allowance, SixInches) { EXPECT_DOUBLE_EQ(usual_allowance_m, 0.1524); }

Dimensions design_for(float mhz) { return compute_dimensions(mhz).value; }

// Holds pointers only. In the expected rows they point at literals; in a result of shown they
// point into its static strings.
struct Shown {
  const char* exact_m;
  const char* exact_ft;
  const char* cut_m;
  const char* cut_ft;
};

// The static strings keep the returned pointers valid after the return, but the next call
// overwrites them, so compare one row's texts before asking for another's.
Shown shown(const CutRow& row) {
  static std::string texts[4];
  texts[0] = metres_text(row.exact_m);
  texts[1] = feet_inches(row.exact_m);
  texts[2] = metres_text(row.cut_m);
  texts[3] = feet_inches(row.cut_m);
  return {texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str()};
}

// 14.2 MHz: legs 16.4788742 ft, director 31.3098602 ft, spacing 8.2394371
// ft. A wire is cut with the allowance at each of its two ends; the spacing
// is what it is.
TEST(CutList, RowsInBothUnitsAndBothAllowances) {
  // Six-inch loops add exactly 12 in to a wire, so the leg keeps its 5 3/4 in. Loops of 15 cm add
  // 11.811 in: 197.7465 becomes 209.5575 in, or 17 ft 5.5575 in, which rounds to 5 1/2.
  struct Row {
    const char* why;
    double allowance_m;
    Shown leg, director, spacing;
  } rows[] = {
      {"6 in a loop", usual_allowance_m,
       {"5.023 m", "16 ft 5 3/4 in", "5.328 m", "17 ft 5 3/4 in"},
       {"9.543 m", "31 ft 3 3/4 in", "9.848 m", "32 ft 3 3/4 in"},
       {"2.511 m", "8 ft 2 7/8 in", "2.511 m", "8 ft 2 7/8 in"}},
      {"15 cm a loop", 0.15,
       {"5.023 m", "16 ft 5 3/4 in", "5.323 m", "17 ft 5 1/2 in"},
       {"9.543 m", "31 ft 3 3/4 in", "9.843 m", "32 ft 3 1/2 in"},
       {"2.511 m", "8 ft 2 7/8 in", "2.511 m", "8 ft 2 7/8 in"}},
  };
  const Dimensions design = design_for(14.2f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const CutList cut = cut_list(design, row.allowance_m);
    // Exact equality, so cut_list must widen the float to double before multiplying; a product in
    // single precision would round differently.
    EXPECT_EQ(cut.leg_a.exact_m, static_cast<double>(design.lega) * 0.3048);
    EXPECT_EQ(cut.leg_a.cut_m, cut.leg_a.exact_m + 2 * row.allowance_m);
    EXPECT_EQ(cut.director.cut_m, cut.director.exact_m + 2 * row.allowance_m);
    EXPECT_EQ(cut.spacing.cut_m, cut.spacing.exact_m);
    // Leg B is held to leg A's texts, as both legs are the same length.
    for (const auto& [got, want] : {std::pair{cut.leg_a, row.leg}, std::pair{cut.leg_b, row.leg},
                                    std::pair{cut.director, row.director}, std::pair{cut.spacing, row.spacing}}) {
      SCOPED_TRACE(got.name);
      const Shown texts = shown(got);
      // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
      EXPECT_STREQ(texts.exact_m, want.exact_m);
      EXPECT_STREQ(texts.exact_ft, want.exact_ft);
      EXPECT_STREQ(texts.cut_m, want.cut_m);
      EXPECT_STREQ(texts.cut_ft, want.cut_ft);
    }
  }
  EXPECT_EQ(cut_list(design).leg_a.cut_m, cut_list(design, usual_allowance_m).leg_a.cut_m);
  const auto names = cut_list(design, 0).rows();
  EXPECT_EQ(names[0].name, "leg A");
  EXPECT_EQ(names[3].name, "spacing");
}

// Every length is multiplied by measured / target: a minimum above the
// target means wires too short, below it too long.
TEST(Trim, SignsSizesAndTheSentence) {
  struct Row {
    const char* why;
    float design;
    double measured, target;
    const char* advice;
  } rows[] = {
      {"the study's minimum, 1.27 % high: lengthen", 14.2f, 14.3808, 14.2,
       "Your minimum is at 14.3808 MHz, 1.27 % above 14.2: lengthen each leg by 6.4 cm (2 1/2 in) at its outer "
       "end and the director by 12.2 cm (4 3/4 in), 6.1 cm (2 3/8 in) at each end; or, if the next beam errs as this one did, design for 14.0215 MHz and cut its printed lengths."},
      {"2.11 % low: shorten", 14.2f, 13.9, 14.2,
       "Your minimum is at 13.9 MHz, 2.11 % below 14.2: shorten each leg by 10.6 cm (4 1/8 in) at its outer "
       "end and the director by 20.2 cm (8 in), 10.1 cm (4 in) at each end; or, if the next beam errs as this one did, design for 14.5065 MHz and cut its printed lengths."},
      {"a long trim on 80 m, designed below the target", 3.7f, 3.92, 3.8,
       "Your minimum is at 3.92 MHz, 3.16 % above 3.8: lengthen each leg by 60.9 cm (2 ft 0 in) at its outer "
       "end and the director by 115.7 cm (3 ft 9 1/2 in), 57.8 cm (1 ft 10 3/4 in) at each end; or, if the next beam errs as this one did, design for 3.58673 MHz and cut its printed lengths."},
      {"on target", 14.2f, 14.2, 14.2, "Your minimum is at 14.2 MHz, on 14.2: the lengths are right as they are."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The loops take no part in the trim. At 1.27 % the 5.023 m leg changes by 6.4 cm; scaling the
    // 5.328 m cut length would give 6.8 cm.
    const CutList cut = cut_list(design_for(row.design), usual_allowance_m);
    const Trim advice = trim(cut, row.measured, row.target);
    EXPECT_EQ(advice.advice, row.advice);
    EXPECT_DOUBLE_EQ(advice.factor, row.measured / row.target);
    // The wires as hung, scaled: the exact length plus the change.
    EXPECT_DOUBLE_EQ(cut.leg_a.exact_m + advice.leg_cm / 100, cut.leg_a.exact_m * advice.factor);
    EXPECT_DOUBLE_EQ(cut.director.exact_m + advice.director_cm / 100, cut.director.exact_m * advice.factor);
    // The spacing's share is worked out as well, though the sentence speaks only of the wires.
    EXPECT_DOUBLE_EQ(cut.spacing.exact_m + advice.spacing_cm / 100, cut.spacing.exact_m * advice.factor);
    // On the target both sides are false: the change there must not come out positive.
    EXPECT_EQ(advice.leg_cm > 0, row.measured > row.target);
    // Scaled from the design's frequency, not the target: 3.7 times 3.8 / 3.92 is 3.58673. Only
    // the 80 m row, where the two differ, can tell them apart.
    EXPECT_DOUBLE_EQ(advice.design_mhz, static_cast<double>(row.design) * row.target / row.measured);
  }
}

// Cut long, every wire by the margin on top of its allowances, the spacing
// never; the trim then works on the wires as hung.
TEST(CutList, TheMarginLengthensEveryWireNotTheSpacing) {
  const Dimensions design = design_for(14.2f);
  for (const double margin : {0.0, 0.02, 0.05}) {
    SCOPED_TRACE(margin);
    const CutList cut = cut_list(design, usual_allowance_m, margin);
    for (const CutRow& row : {cut.leg_a, cut.leg_b, cut.director}) {
      // The margin applies to the exact length and the loops are added afterwards: at 2 % a leg
      // goes from 5.023 m to 5.123 m hung and 5.428 m cut.
      EXPECT_DOUBLE_EQ(row.hung_m, row.exact_m * (1 + margin)) << row.name;
      EXPECT_DOUBLE_EQ(row.cut_m, row.hung_m + 2 * usual_allowance_m) << row.name;
    }
    EXPECT_EQ(cut.spacing.hung_m, cut.spacing.exact_m);
    EXPECT_EQ(cut.spacing.cut_m, cut.spacing.exact_m);
    // 1.89 % low, as a beam cut 2 % long sweeps: shorten what was hung. The
    // redesign is of the beam as hung, a design for its frequency over the
    // margin, cut then with none.
    const Trim advice = trim(cut, 13.9313, 14.2);
    // At 2 % this is 14.2 / 1.02 times 14.2 / 13.9313, about 14.19 MHz. Without the division it
    // would be 14.47, and wires cut to that with no margin would be too short.
    EXPECT_DOUBLE_EQ(advice.design_mhz, static_cast<double>(design.frequency) / (1 + margin) * 14.2 / 13.9313);
    // The redesign already counts the margin, so the advice must say to drop it, and only where
    // there was one.
    EXPECT_EQ(advice.advice.ends_with(" with no margin."), margin > 0) << advice.advice;
    // The change is a share of the hung length: at 2 % the leg loses 9.7 cm, where the exact
    // length would give 9.5.
    EXPECT_DOUBLE_EQ(cut.leg_a.hung_m + advice.leg_cm / 100, cut.leg_a.hung_m * advice.factor);
    EXPECT_DOUBLE_EQ(cut.director.hung_m + advice.director_cm / 100, cut.director.hung_m * advice.factor);
  }
}

TEST(ReadMargin, PerCentFromNoneToFive) {
  // read_margin answers in per cent, 2 for "2", while cut_list takes the fraction 0.02, so a
  // caller must divide by 100 in between. An empty field means no margin, and both ends of the
  // range are accepted.
  struct Row {
    const char* typed;
    double percent;
  } rows[] = {{"2", 2}, {" 0 ", 0}, {"", 0}, {"5", 5}, {"2.5", 2.5}};
  for (const Row& row : rows) {
    const auto read = read_margin(row.typed);
    // ASSERT rather than EXPECT, because std::get throws when the variant holds the other type.
    ASSERT_TRUE(std::holds_alternative<double>(read)) << row.typed;
    EXPECT_EQ(std::get<double>(read), row.percent) << row.typed;
  }
  // A number out of range and a text that is no number get different reasons, and only the second
  // quotes what was typed.
  struct Refused {
    const char* typed;
    const char* reason;
  } refused[] = {
      {"5.01", "the margin must be from 0 to 5 %"},  // more than the loops hold
      {"-1", "the margin must be from 0 to 5 %"},
      {"two", "the margin \u201ctwo\u201d is not a number of per cent"},
      {"2 %", "the margin \u201c2 %\u201d is not a number of per cent"},
  };
  for (const Refused& row : refused) {
    const auto read = read_margin(row.typed);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << row.typed;
    EXPECT_EQ(std::get<std::string>(read), row.reason) << row.typed;
  }
}

// The sentence under the cut list: what it is cut from, the margin, and
// where the first sweep should find the minimum.
TEST(CutListWords, TheBasisTheMarginAndTheFirstSweep) {
  struct Row {
    const char* why;
    float design;
    double margin;
    // In order: the target, whether the centring design is known, whether it is still awaited, and
    // the simulated minimum in MHz, 0 when there is none. The expected sweep is that minimum over
    // the margin, 14.2019 / 1.02 = 13.92, said as 13.9; it is left out while the design is awaited
    // or the minimum is 0.
    CutWords words;
    const char* said;
  } rows[] = {
      {"F\u2032 known, 2 % long", 13.7473f, 0.02, {14.2, true, false, 14.2019},
       "Cut from the design for 13.7473 MHz, which the simulation finds centres the SWR minimum on your 14.2 MHz, every "
       "wire 2 % long (not the spacing): expect the lowest SWR near 13.9 MHz; then trim."},
      {"F\u2032 not yet known", 14.2f, 0.02, {14.2, false, true, 14.6676},
       "The program's printed lengths for 14.2 MHz, until the simulation finds the design that centres the SWR minimum on "
       "your 14.2 MHz; its lengths follow, every wire 2 % long (not the spacing)."},
      {"the printed lengths as they are", 14.2f, 0, {14.2, false, false, 14.6676},
       "Cut from the program's printed lengths for 14.2 MHz: expect the lowest SWR near 14.7 MHz; then trim."},
      {"no simulation yet", 7.1f, 0.035, {7.1, false, false, 0},
       "Cut from the program's printed lengths for 7.1 MHz, every wire 3.5 % long (not the spacing)."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The design frequency and the margin reach the sentence through the cut list, so the words
    // always describe the lengths they stand under.
    EXPECT_EQ(cut_list_words(cut_list(design_for(row.design), usual_allowance_m, row.margin), row.words), row.said);
  }
}

}  // namespace
}  // namespace quentravolis::simulation
