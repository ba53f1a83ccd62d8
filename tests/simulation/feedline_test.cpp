// The feed line against closed forms written here apart from the core's:
// the input impedance through the reflection's round trip, Γ e^(−2γl), the
// loss from the ARRL's formula for a matched line's loss and the load's
// |Γ|, and the figures of the 14.2 MHz beam through 30 m of line.
#include "simulation/feedline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace quentravolis::simulation {
namespace {

using C = std::complex<double>;

// The 14.2 MHz beam in free space, as nec2c gives its feed.
constexpr Impedance beam_feed{51.50, -50.03};

C closed_form(double z0, double vf, double db_per_100ft, double length_m, double mhz, Impedance load) {
  const double alpha = db_per_100ft / 8.685889638 / 30.48;
  const double beta = 2 * std::numbers::pi * mhz * 1e6 / (299792458.0 * vf);
  const C gamma_load = (C{load.resistance, load.reactance} - z0) / (C{load.resistance, load.reactance} + z0);
  const C gamma_in = gamma_load * std::exp(-2.0 * C{alpha, beta} * length_m);
  return z0 * (1.0 + gamma_in) / (1.0 - gamma_in);
}

// A line of one loss at every frequency: all conductor loss, fixed at 14.2.
LineType flat_at_14_2(double z0, double vf, double db_per_100ft) {
  const double conductor = db_per_100ft / std::sqrt(14.2);
  return {z0, vf, conductor * std::sqrt(10.0), conductor * 10};
}

TEST(Feedline, MatchesTheClosedForm) {
  const struct {
    double z0, vf, db_per_100ft, length_m, mhz;
    Impedance load;
  } rows[] = {
      {50, 0.66, 0, 30, 14.2, beam_feed},       // lossless: the nec2c TL card's case
      {50, 0.66, 0.8, 30, 14.2, beam_feed},
      {50, 0.66, 3, 30, 14.2, {12, 80}},         // far off, lossy
      {395, 0.902, 0.2, 17.3, 14.2, beam_feed},  // window line into a coax-like load
      {75, 1, 1, 0.5, 28, {1e4, -3e3}},
  };
  for (const auto& row : rows) {
    const Line line{flat_at_14_2(row.z0, row.vf, row.db_per_100ft), row.length_m};
    const double db_here = row.db_per_100ft * std::sqrt(row.mhz / 14.2);
    const C expected = closed_form(row.z0, row.vf, db_here, row.length_m, row.mhz, row.load);
    const Impedance got = rig_end(line, row.mhz, row.load);
    EXPECT_NEAR(got.resistance, expected.real(), 1e-9 * std::abs(expected)) << row.z0 << " " << row.db_per_100ft;
    EXPECT_NEAR(got.reactance, expected.imag(), 1e-9 * std::abs(expected)) << row.z0 << " " << row.db_per_100ft;
    // Referred back, the antenna's own impedance.
    const Impedance back = antenna_end(line, row.mhz, got);
    EXPECT_NEAR(back.resistance, row.load.resistance, 1e-9 * std::abs(expected) + 1e-9 * row.load.resistance);
    EXPECT_NEAR(back.reactance, row.load.reactance, 1e-9 * std::abs(expected) + 1e-9 * std::abs(row.load.reactance));
  }
}

// The beam's figures through 30 m of VF 0.66 line: 19.41 − j2.89 Ω lossless;
// with 0.8 dB per 100 ft, SWR 2.59 at the antenna reads 2.17 at the rig,
// 1.10 dB lost.
TEST(Feedline, TheBeamThroughThirtyMetres) {
  const Impedance lossless = rig_end({flat_at_14_2(50, 0.66, 0), 30}, 14.2, beam_feed);
  EXPECT_NEAR(lossless.resistance, 19.41, 0.005);
  EXPECT_NEAR(lossless.reactance, -2.89, 0.005);
  const Line lossy{flat_at_14_2(50, 0.66, 0.8), 30};
  const RigFigures figures = rig_figures(lossy, 14.2, beam_feed);
  EXPECT_NEAR(swr(beam_feed, 50), 2.59, 0.005);
  EXPECT_NEAR(figures.swr50, 2.17, 0.005);
  EXPECT_NEAR(figures.total_loss_db, 1.10, 0.005);
  EXPECT_NEAR(figures.matched_loss_db, 0.8 * 30 / 30.48, 1e-12);
  EXPECT_NEAR(figures.watts_at_antenna, 100 * std::pow(10.0, -figures.total_loss_db / 10), 1e-12);
  // The ARRL's total loss from the matched loss's ratio a and the load's |Γ|:
  // 10 log((a² − |Γ|²) / (a (1 − |Γ|²))), which holds on a line of real Z0.
  const double a = std::pow(10.0, figures.matched_loss_db / 10);
  const double g2 = std::norm(reflection(beam_feed, 50));
  EXPECT_NEAR(figures.total_loss_db, 10 * std::log10((a * a - g2) / (a * (1 - g2))), 1e-9);
}

// Conductor loss as √f and dielectric loss as f, through the two figures.
TEST(Feedline, LossAtAnyFrequency) {
  const LineType rg58 = line_named("rg58")->type;
  EXPECT_NEAR(matched_loss_db_per_100ft(rg58, 10), 1.4, 1e-12);
  EXPECT_NEAR(matched_loss_db_per_100ft(rg58, 100), 4.9, 1e-12);
  const LineType conductor_only{50, 0.66, 1, std::sqrt(10.0)};
  EXPECT_NEAR(matched_loss_db_per_100ft(conductor_only, 40), 2, 1e-12);
  const LineType dielectric_only{50, 0.66, 1, 10};
  EXPECT_NEAR(matched_loss_db_per_100ft(dielectric_only, 40), 4, 1e-12);
  // Lossless stays lossless, and a reading at the rig is referred back by
  // the two-way loss alone.
  EXPECT_EQ(matched_loss_db_per_100ft({50, 0.66, 0, 0}, 14.2), 0);
  EXPECT_NEAR(*swr_at_antenna(2.0, 0), 2.0, 1e-12);
  const Line lossy{flat_at_14_2(50, 0.66, 0.8), 30};
  const double rig_swr = swr(rig_end(lossy, 14.2, beam_feed), 50);
  EXPECT_NEAR(*swr_at_antenna(rig_swr, two_way_loss_db(lossy, 14.2)), swr(beam_feed, 50), 1e-9);
  EXPECT_FALSE(swr_at_antenna(3, 20).has_value());
}

TEST(Feedline, RefusesInWords) {
  const struct {
    LineType type;
    const char* reason;
  } rows[] = {
      {{0, 0.66, 1, 3}, "the line's Z0 must be more than 0\u00a0\u03a9"},
      {{-50, 0.66, 1, 3}, "the line's Z0 must be more than 0\u00a0\u03a9"},
      {{50, 1.01, 1, 3}, "the velocity factor must be more than 0 and at most 1: nothing in a line travels faster than light"},
      {{50, 0, 1, 3}, "the velocity factor must be more than 0 and at most 1: nothing in a line travels faster than light"},
      {{50, 0.66, -1, 3}, "a line's loss cannot be negative"},
      {{50, 0.66, 1, -3}, "a line's loss cannot be negative"},
      {{50, 0.66, 3, 1}, "a line loses more at 100 MHz than at 10 MHz, never less"},
      {{50, 0.66, 1, 11}, "a line loses at most ten times as much at 100 MHz as at 10 MHz (its dielectric's loss grows as the frequency)"},
  };
  for (const auto& row : rows) EXPECT_EQ(line_refusal(row.type).value_or("taken"), row.reason);
  for (const LineChoice& choice : line_choices()) EXPECT_FALSE(line_refusal(choice.type)) << choice.name;
  EXPECT_FALSE(line_refusal({50, 1, 0, 0}));
  EXPECT_EQ(length_refusal(0).value_or("taken"), "the line's length must be more than 0");
  EXPECT_EQ(length_refusal(-3).value_or("taken"), "the line's length must be more than 0");
  EXPECT_FALSE(length_refusal(30));
}

}  // namespace
}  // namespace quentravolis::simulation
