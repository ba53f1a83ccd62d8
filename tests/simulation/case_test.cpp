// The case fed by a stand-in for nec2c: each deck's output is made from a
// feed impedance that resonates where the wires say, so that the search for
// the minimum and for F' can be followed deck by deck.
#include "simulation/case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "console/char_source.h"
#include "simulation/nec_output.h"

namespace quentravolis::simulation {
namespace {

std::string fixture(const char* name) {
  std::ifstream file(std::string(SIMULATION_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The leg's length in metres from the deck's first wire card.
double leg_of(const std::string& deck) {
  const std::size_t at = deck.find("\nGW 1 ");
  double y1 = 0;
  int tag = 0, segments = 0;
  double x1 = 0;
  std::sscanf(deck.c_str() + at + 1, "GW %d %d %lf %lf", &tag, &segments, &x1, &y1);
  return -y1;
}

// One row of nec2c's radiation pattern: theta, phi, the total gain, and a
// horizontal field as strong as the gain says, by which the strongest is told.
std::string pattern_row(int theta, int phi, double dbi) {
  char row[160];
  std::snprintf(row, sizeof row, "%8.2f  %8.2f   -999.99  %7.2f  %7.2f      0.0000     90.00 LINEAR  0.0000E+00      0.00  %.4E    -70.00\n",
                static_cast<double>(theta), static_cast<double>(phi), dbi, dbi, std::pow(10, dbi / 20));
  return row;
}

// A beam that resonates at `per_leg` / leg MHz: R rises through 35 ohms, X
// through 0 there, so the SWR against 50 ohms is least just above it.
// With `second`, a second resonance that many times the first, matched
// better (R through 50 ohms), wherever its SWR is the lower.
struct StandIn {
  double per_leg = 14.6 * 5.02276086;
  double second = 0;

  Impedance at(double mhz, double leg) const {
    const double off = mhz / (per_leg / leg) - 1;
    const Impedance first{35 * std::exp(6 * off), 900 * off};
    if (second == 0) return first;
    const double away = mhz / (second * per_leg / leg) - 1;
    const Impedance other{50 * std::exp(6 * away), 900 * away};
    return swr(other, 50) < swr(first, 50) ? other : first;
  }

  std::string output(const std::string& deck) const {
    const auto asked = deck_frequencies(deck);
    const double leg = leg_of(deck);
    std::string text;
    for (int point = 0; point < asked->count; ++point) {
      const double mhz = frequency_at(*asked, static_cast<std::size_t>(point));
      const Impedance z = at(mhz, leg);
      char lines[1024];
      std::snprintf(lines, sizeof lines,
                    "                               --------- FREQUENCY --------\n"
                    "                                FREQUENCY : %.4E MHz\n"
                    "                        --------- ANTENNA INPUT PARAMETERS ---------\n"
                    "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)        ADMITTANCE (MHOS)     POWER\n"
                    "  NO.   NO.     REAL      IMAGINARY     REAL      IMAGINARY     REAL      IMAGINARY    REAL       IMAGINARY   (WATTS)\n"
                    "    1    26 1.0000E+00  0.0000E+00  1.0000E-02  0.0000E+00 %.5E %.5E 1.0000E-02  0.0000E+00  5.0000E-03\n\n",
                    mhz, z.resistance, z.reactance);
      text += lines;
      // Over ground the elevation cut, strongest toward the director at
      // 28 degrees elevation, and the azimuth cut at it.
      if (deck.find("\nRP 0 91 2 1000 0 0 1 180\n") != std::string::npos) {
        text += "                             ---------- RADIATION PATTERNS -----------\n";
        for (int theta = 0; theta < 90; ++theta)
          for (const int phi : {0, 180}) text += pattern_row(theta, phi, (phi ? 2 : 9) - std::abs(theta - 62) / 10.0);
        text += "\n";
      }
      if (int theta = 0; std::sscanf(deck.c_str() + deck.find("\nRP ") + 1, "RP 0 1 360 1000 %d 0 1 1", &theta) == 1) {
        text += "                             ---------- RADIATION PATTERNS -----------\n";
        for (int phi = 0; phi < 360; ++phi) text += pattern_row(theta, phi, 9 - std::abs(phi - 180) / 30.0);
        text += "\n";
      }
      // The gain toward the director and away, when the deck asks for it.
      if (deck.find("\nRP 0 1 2 ") != std::string::npos)
        text += "                             ---------- RADIATION PATTERNS -----------\n"
                "   90.00      0.00   -999.99     6.01     6.01      0.0000     90.00 LINEAR  0.0000E+00      0.00  9.9000E-01    -70.00\n"
                "   90.00    180.00   -999.99    -4.00    -4.00      0.0000     90.00 LINEAR  0.0000E+00      0.00  3.1000E-01    -70.00\n\n";
    }
    return text;
  }
};

// Runs the case to its end: the hemisphere is the recorded 14.2 MHz one,
// every other deck the stand-in's.
Result run(Case& one, const StandIn& beam, int* batches = nullptr) {
  const std::string hemisphere = fixture("hemisphere-14.2.out");
  int count = 0;
  while (!one.finished()) {
    ++count;
    for (std::size_t at = 0; at < one.batch().size(); ++at) {
      const std::string& deck = one.batch()[at];
      one.give(at, deck.find("RP 0 91 360") != std::string::npos ? hemisphere : beam.output(deck));
    }
    one.next();
  }
  EXPECT_TRUE(one.batch().empty());
  if (batches) *batches = count;
  return one.result();
}

// The recorded hemisphere is one deck's, so these cases ask for one.
CaseOptions one_hemisphere() {
  CaseOptions options;
  options.thetas_per_deck = 91;
  return options;
}

Case design(const char* frequency, CaseOptions options = one_hemisphere()) {
  return Case::of_figures(compute_dimensions(std::get<float>(read_frequency(frequency))), options);
}

// The minimum lies between the grid's points where the parabola through the
// lowest three puts it; the stand-in's own least SWR lies a little above the
// resonance at 14.6 MHz.
TEST(Case, MinimumBetweenPointsAndCentring) {
  StandIn beam;
  Case one = design("14.2");
  int batches = 0;
  const Result result = run(one, beam, &batches);
  ASSERT_TRUE(result.done) << result.reason;
  // The true least of the stand-in's SWR, by a fine scan.
  double best = 0, lowest = 1e9;
  for (double mhz = 14.4; mhz < 15; mhz += 1e-5) {
    const double ratio = swr(beam.at(mhz, 5.02276086), 50);
    if (ratio < lowest) lowest = ratio, best = mhz;
  }
  EXPECT_NEAR(result.minimum_mhz, best, 2e-4 * best);
  EXPECT_NEAR(result.minimum_swr, lowest, 0.01);
  EXPECT_EQ(result.sweep.size(), 41u);
  // 1 hemisphere, 3 decks of the coarse sweep (17 frequencies a deck), 1 of
  // the fine window (5 frequencies), the gain at the minimum with the first
  // design tried for F', 1 deck each.
  ASSERT_TRUE(result.centre_text) << result.centre_reason;
  EXPECT_NEAR(result.centre_minimum_mhz / 14.2, 1, 0.001);
  EXPECT_EQ(result.decks, 1 + 3 + 1 + 1 + 1 * (batches - 2));
  EXPECT_EQ(result.frequencies, 1 + 41 + 5 + 1 + 5 * (batches - 2));
  EXPECT_LE(batches, 2 + 6);
}

// The recorded hemisphere: the feed 51.496 - j50.029 ohms against both
// lines, the main lobe toward the director at the horizon, the azimuth cut
// at the lobe's elevation (the recording keeps 14 of its 360 rows), and the
// gain at the minimum asked for at that elevation (theta 90).
TEST(Case, DesignFrequencyFigures) {
  StandIn beam;
  Case one = design("14.2");
  Result result;
  bool forward_back_at_horizon = false;
  const std::string hemisphere = fixture("hemisphere-14.2.out");
  while (!one.finished()) {
    for (std::size_t at = 0; at < one.batch().size(); ++at) {
      const std::string& deck = one.batch()[at];
      if (deck.find("\nRP 0 1 2 1000 90 0 0 180\n") != std::string::npos) forward_back_at_horizon = true;
      one.give(at, deck.find("RP 0 91 360") != std::string::npos ? hemisphere : beam.output(deck));
    }
    one.next();
  }
  result = one.result();
  ASSERT_TRUE(result.done) << result.reason;
  const auto ratio = [](double r, double x, double line) {
    const double g = std::sqrt(((r - line) * (r - line) + x * x) / ((r + line) * (r + line) + x * x));
    return (1 + g) / (1 - g);
  };
  EXPECT_DOUBLE_EQ(result.feed.resistance, 51.496);
  EXPECT_DOUBLE_EQ(result.feed.reactance, -50.029);
  EXPECT_NEAR(result.swr50, ratio(51.496, -50.029, 50), 1e-12);
  EXPECT_NEAR(result.swr70, ratio(51.496, -50.029, 70), 1e-12);
  EXPECT_NEAR(result.swr70, 2.3668, 1e-4);
  EXPECT_EQ(result.elevation_deg, 0);
  EXPECT_DOUBLE_EQ(result.gain_dbi, 4.61);
  EXPECT_EQ(result.azimuth.size(), 14u);
  for (const auto& [phi, gain] : result.azimuth) EXPECT_LT(gain, 4.62) << phi;
  EXPECT_TRUE(result.elevation.empty());
  EXPECT_TRUE(forward_back_at_horizon);
  EXPECT_DOUBLE_EQ(result.minimum_gain_dbi, 6.01);
  EXPECT_DOUBLE_EQ(result.minimum_front_back_db, 10.01);
}

// A target other than the design frequency: F' centres the minimum there.
TEST(Case, CentresOnTheTarget) {
  StandIn beam;
  CaseOptions options = one_hemisphere();
  options.target_mhz = 14.35;
  Case one = design("14.2", options);
  const Result result = run(one, beam);
  ASSERT_TRUE(result.done) << result.reason;
  ASSERT_TRUE(result.centre_text) << result.centre_reason;
  EXPECT_NEAR(result.centre_minimum_mhz / 14.35, 1, 0.001);
  EXPECT_DOUBLE_EQ(result.target_mhz, 14.35);
}

// A beam designed for another frequency than its target (F') is judged at
// the target: its patterns and feed are asked there, the sweep stays about
// its design frequency, and the feed there follows from the sweep. A
// design for its own target keeps every figure at the design frequency.
TEST(Case, FiguresAtTheTarget) {
  struct Row {
    const char* why;
    std::optional<double> target_mhz;
    double figures_mhz;
  } rows[] = {{"designed for another target", 14.35, 14.35}, {"its own target", std::nullopt, 14.2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    StandIn beam;
    CaseOptions options = one_hemisphere();
    options.target_mhz = row.target_mhz;
    Case one = design("14.2", options);
    ASSERT_FALSE(one.batch().empty());
    for (const std::string& deck : one.batch()) {
      const auto asked = deck_frequencies(deck);
      ASSERT_TRUE(asked);
      const double first = frequency_at(*asked, 0);
      if (deck.find("RP 0 91 360") != std::string::npos) EXPECT_NEAR(first, row.figures_mhz, 1e-5) << "the hemisphere";
      else EXPECT_TRUE(first >= 14.2 * 0.9 - 1e-5 && first < 14.2 * 1.1) << "the sweep about 14.2 starts at " << first;
    }
    const Result result = run(one, beam);
    ASSERT_TRUE(result.done) << result.reason;
    EXPECT_NEAR(result.figures_mhz, row.figures_mhz, 1e-6);
    EXPECT_EQ(result.design_feed.has_value(), row.target_mhz.has_value());
    if (result.design_feed) {
      const Impedance there = beam.at(result.design_feed->mhz, 5.02276086);
      EXPECT_NEAR(result.design_feed->mhz, 14.2, 1e-5);
      EXPECT_NEAR(result.design_feed->resistance, there.resistance, 1e-3);
      EXPECT_NEAR(result.design_feed->reactance, there.reactance, 1e-2);
    }
  }
}

// The wire as bought reaches every deck the case asks for, the sweeps',
// the window's and the patterns' alike.
TEST(Case, EveryDeckHasTheWire) {
  StandIn beam;
  CaseOptions options = one_hemisphere();
  options.wire.metal = Metal::stainless;
  options.wire.insulation = *insulation_named("thhn");
  Case one = design("14.2", options);
  const std::string hemisphere = fixture("hemisphere-14.2.out");
  int decks = 0;
  while (!one.finished()) {
    for (std::size_t at = 0; at < one.batch().size(); ++at, ++decks) {
      const std::string& deck = one.batch()[at];
      EXPECT_NE(deck.find("\nLD 5 0 0 0 1390000\n"), std::string::npos) << deck;
      EXPECT_NE(deck.find("\nLD 2 0 0 0 0 6.27267341e-08 0\n"), std::string::npos) << deck;
      one.give(at, deck.find("RP 0 91 360") != std::string::npos ? hemisphere : beam.output(deck));
    }
    one.next();
  }
  EXPECT_TRUE(one.result().done) << one.result().reason;
  EXPECT_GT(decks, 3);
}

// A fine window whose edge holds the least moves there, four times at most,
// and then the search sweeps wide and starts again.
TEST(Case, WindowAtItsEdgeMovesThenSweepsWide) {
  StandIn beam;
  CaseOptions options = one_hemisphere();
  options.centre = false;
  Case one = design("14.2", options);
  // The coarse sweep answers as a beam resonating 3 % lower than the rest.
  StandIn lower;
  lower.per_leg = beam.per_leg * 0.97;
  const std::string hemisphere = fixture("hemisphere-14.2.out");
  for (std::size_t at = 0; at < one.batch().size(); ++at) {
    const std::string& deck = one.batch()[at];
    one.give(at, deck.find("RP 0 91 360") != std::string::npos ? hemisphere : lower.output(deck));
  }
  one.next();
  const Result result = run(one, beam);
  ASSERT_TRUE(result.done) << result.reason;
  EXPECT_FALSE(result.minimum_at_edge);
  // The hemisphere and the coarse sweep, five windows of 1 deck at their
  // edge (each 0.2 % further), the wide sweep, the last window, the gain.
  EXPECT_EQ(result.decks, 1 + 3 + 5 * 1 + 3 + 1 + 1);
}

// nec2c failing on the design's decks ends the case with its words; on a
// design tried for F', only F' is given up, once, however many of the
// design's decks fail: over ground each of its 5 frequencies is a deck.
TEST(Case, Failures) {
  Case one = design("14.2");
  one.fail(1, 3, "ERROR: too many segments\n");
  one.next();
  ASSERT_TRUE(one.finished());
  EXPECT_EQ(one.result().reason, "nec2c stopped (status 3): ERROR: too many segments");

  StandIn beam;
  const std::string hemisphere = fixture("hemisphere-14.2.out");
  CaseOptions over_ground = one_hemisphere();
  over_ground.ground = Ground::average;
  over_ground.height_m = 10;
  for (const CaseOptions& options : {one_hemisphere(), over_ground}) {
    SCOPED_TRACE(name_of(options.ground));
    Case two = design("14.2", options);
    std::size_t failed = 0;
    while (!two.finished()) {
      const std::vector<std::string> decks = two.batch();
      // The batch with the gain at the minimum holds the first design tried for F'.
      const bool trial = std::any_of(decks.begin(), decks.end(), [](const std::string& deck) {
        return deck.find("RP 0 1 2") != std::string::npos;
      });
      for (std::size_t at = 0; at < decks.size(); ++at) {
        if (trial && decks[at].find("RP 0 1 2") == std::string::npos) {
          EXPECT_TRUE(two.fail(at, 1, "killed"));
          ++failed;
        } else {
          two.give(at, decks[at].find("RP 0 91 360") != std::string::npos ? hemisphere : beam.output(decks[at]));
        }
      }
      two.next();
    }
    ASSERT_TRUE(two.result().done) << two.result().reason;
    EXPECT_EQ(failed, options.ground == Ground::free ? 1u : 5u);
    EXPECT_FALSE(two.result().centre_text);
    EXPECT_EQ(two.result().centre_reason.rfind("the design for ", 0), 0u) << two.result().centre_reason;
    EXPECT_NE(two.result().centre_reason.find(" MHz cannot be simulated: nec2c stopped (status 1): killed"),
              std::string::npos)
        << two.result().centre_reason;
  }
}

// A caller must answer each deck of the batch once, then ask for the next.
// Any other order ends the case unmodelled, saying what went wrong, and a
// finished case takes nothing more and keeps its result.
TEST(Case, AnswersOutOfTurn) {
  StandIn beam;
  const std::string hemisphere = fixture("hemisphere-14.2.out");
  // The first batch: the hemisphere and the sweep's decks of 17, 17 and 7 frequencies.
  const auto output = [&](const Case& one, std::size_t at) {
    const std::string& deck = one.batch()[at];
    return deck.find("RP 0 91 360") != std::string::npos ? hemisphere : beam.output(deck);
  };
  const auto answer_all_but = [&](Case& one, std::size_t left_out) {
    for (std::size_t at = 0; at < one.batch().size(); ++at)
      if (at != left_out) one.give(at, output(one, at));
  };
  const struct {
    const char* why;
    std::function<bool(Case&)> act;  // what the last call returned, for next() true
    bool taken;
    const char* reason;
  } rows[] = {
      {"an output for a deck past the batch", [&](Case& one) { return one.give(4, output(one, 3)); }, false,
       "an answer came for deck 4, which is not in the batch of 4 (counted from 0)"},
      {"a failure for a deck past the batch", [&](Case& one) { return one.fail(99, 1, "lost"); }, false,
       "an answer came for deck 99, which is not in the batch of 4 (counted from 0)"},
      {"an output given twice",
       [&](Case& one) {
         one.give(2, output(one, 2));
         return one.give(2, output(one, 2));
       },
       false, "deck 2 of the batch was answered twice"},
      {"a failure after the output",
       [&](Case& one) {
         one.give(0, output(one, 0));
         return one.fail(0, 1, "late");
       },
       false, "deck 0 of the batch was answered twice"},
      {"next() before the last deck is answered",
       [&](Case& one) {
         answer_all_but(one, 3);
         one.next();
         return true;
       },
       true, "deck 3 of the batch of 4 (counted from 0) has no answer"},
      {"next() after a failure, the rest unanswered",
       [&](Case& one) {
         const bool taken = one.fail(0, 139, "");
         one.next();
         return taken;
       },
       true, "nec2c stopped (status 139)"},
      {"a sweep's deck answered with another's output",
       [&](Case& one) {
         answer_all_but(one, 1);
         const bool taken = one.give(1, output(one, 3));
         one.next();
         return taken;
       },
       true, "nec2c's output has not the frequencies the deck asks for"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    Case one = design("14.2");
    ASSERT_EQ(one.batch().size(), 4u);
    EXPECT_EQ(row.act(one), row.taken);
    ASSERT_TRUE(one.finished());
    EXPECT_FALSE(one.result().done);
    EXPECT_EQ(one.result().reason, row.reason);
    EXPECT_TRUE(one.batch().empty());
    EXPECT_FALSE(one.give(0, "late"));
    EXPECT_FALSE(one.fail(0, 1, "late"));
    one.next();
    EXPECT_EQ(one.result().reason, row.reason);
  }

  // Done, or unmodelled before any deck: the same.
  Case done = design("14.2");
  const Result result = run(done, beam);
  ASSERT_TRUE(result.done) << result.reason;
  EXPECT_FALSE(done.give(0, "late"));
  done.next();
  EXPECT_TRUE(done.result().done);
  EXPECT_EQ(to_json(done.result(), one_hemisphere()), to_json(result, one_hemisphere()));
  Case none = design("0");
  EXPECT_FALSE(none.give(0, "late"));
  EXPECT_FALSE(none.result().done);
}

// What cannot be modelled says so in plain words first, before any deck.
TEST(Case, Unmodelled) {
  const struct {
    const char* frequency;
    const char* starts;
  } rows[] = {
      {"400", "too small to model: its segments would be 0.00691 m"},
      {"0", "no beam to model: the figures end in a floating-point fault (Divide by 0)"},
      {"-14.2", "no beam to model: the lengths are negative"},
  };
  for (const auto& row : rows) {
    Case one = design(row.frequency);
    EXPECT_TRUE(one.finished()) << row.frequency;
    EXPECT_TRUE(one.batch().empty()) << row.frequency;
    EXPECT_EQ(one.result().reason.rfind(row.starts, 0), 0u) << one.result().reason;
  }
}

// Over ground the case asks for the height in the deck and reads the
// elevation cut toward the director and away.
TEST(Case, OverGroundDecks) {
  CaseOptions options = one_hemisphere();
  options.ground = Ground::good;
  options.height_m = 10;
  Case one = design("14.2", options);
  ASSERT_FALSE(one.finished()) << one.result().reason;
  const std::string& hemisphere = one.batch()[0];
  EXPECT_NE(hemisphere.find("\nGN 2 0 0 0 20 0.0303\n"), std::string::npos) << hemisphere;
  EXPECT_NE(hemisphere.find(" 10 0.001\n"), std::string::npos) << hemisphere;
  // Over ground each deck of a sweep has one frequency, and the pattern is
  // the elevation cut alone, whose feed is the sweep's at the design
  // frequency; the sweep's 7 outermost points wait for the next batch.
  EXPECT_EQ(one.batch().size(), 1u + 33u);
  EXPECT_NE(hemisphere.find("\nRP 0 91 2 1000 0 0 1 180\n"), std::string::npos) << hemisphere;
  options.height_m = 0.0005;
  Case low = design("14.2", options);
  EXPECT_EQ(low.result().reason.rfind("too low to model", 0), 0u) << low.result().reason;
}

// Over ground no feed is solved twice: the sweep's point at the design
// frequency is the elevation cut's, and a window's point on a point swept
// before is not asked again; every figure is as if each had been run.
TEST(Case, OverGroundAFeedInHandIsNotSolvedAgain) {
  CaseOptions options;
  options.ground = Ground::average;
  options.height_m = 10;
  Case one = design("14.2", options);
  const std::string cut = one.batch().at(0);
  ASSERT_NE(cut.find("\nRP 0 91 2 "), std::string::npos) << cut;
  StandIn beam;
  // The cut's feed and each feed asked alone: the wires and the frequency,
  // by how often they were asked.
  const auto feed_of = [](const std::string& deck) {
    const std::size_t wires = deck.find("\nGW 1 "), fr = deck.find("\nFR 0 1 0 0 ");
    return deck.substr(wires, deck.find("\nGE ") - wires) + deck.substr(fr, deck.find(' ', fr + 13) - fr);
  };
  std::map<std::string, int> feeds{{feed_of(cut), 0}};
  int decks = 0;
  while (!one.finished()) {
    for (std::size_t at = 0; at < one.batch().size(); ++at, ++decks) {
      const std::string& deck = one.batch()[at];
      if (deck == cut || (deck.find("\nXQ\n") != std::string::npos && deck.find("\nFR 0 1 0 0 ") != std::string::npos))
        ++feeds[feed_of(deck)];
      one.give(at, beam.output(deck));
    }
    one.next();
  }
  const Result& result = one.result();
  ASSERT_TRUE(result.done) << result.reason;
  for (const auto& [feed, asked] : feeds) EXPECT_LE(asked, 1) << feed;
  EXPECT_EQ(result.decks, decks);
  ASSERT_EQ(result.sweep.size(), 41u);
  EXPECT_NEAR(result.sweep[20].mhz, result.design_mhz, 1e-6);
  EXPECT_EQ(result.sweep[20].resistance, result.feed.resistance);
  EXPECT_EQ(result.sweep[20].reactance, result.feed.reactance);
}

// The engines warm on decks of a few segments that take the paths of a
// design's decks in free space: a sweep and a pattern.
TEST(Case, WarmUpDecksTakeEveryPath) {
  const std::vector<std::string> decks = warm_up_decks();
  const auto holds = [](const std::string& deck, const char* card) { return deck.find(card) != std::string::npos; };
  ASSERT_EQ(decks.size(), 2u);
  for (const std::string& deck : decks) EXPECT_TRUE(holds(deck, "\nGW 1 9 ") && holds(deck, "\nGE 0\n")) << deck;
  EXPECT_TRUE(holds(decks[0], "\nFR 0 3 ") && holds(decks[0], "\nXQ\n")) << decks[0];
  EXPECT_TRUE(holds(decks[1], "\nRP 0 2 360 ")) << decks[1];
}

// Over ground the sweep's outermost points ride with the first window, so
// that every engine has a deck in both batches: the result is the one of a
// sweep run whole, wherever the beam's least SWR lies, among the points
// held back too, where the search starts again from the whole sweep.
TEST(Case, OverGroundTheSweepsEndsLaterGiveTheSameResult) {
  struct Row {
    const char* where;
    double resonance;  // of the stand-in, times its own
    double second;     // a deeper dip, times that; 0 for none
  };
  const Row rows[] = {{"near the design frequency", 1, 0},
                      {"at the sweep's lowest point", 0.86, 0},
                      {"among the low points held back", 0.88, 0},
                      {"on the edge of those held back", 0.90, 0},
                      {"among the high points held back", 1.075, 0},
                      {"a deeper dip among the low points held back", 1, 0.88},
                      {"a deeper dip among the high points held back", 1, 1.075}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.where);
    StandIn beam;
    beam.per_leg *= row.resonance;
    beam.second = row.second;
    CaseOptions options;
    options.ground = Ground::average;
    options.height_m = 10;
    options.centre = false;
    Case shaped = design("14.2", options);
    const Result result = run(shaped, beam);
    options.sweep_ends_later = false;
    Case whole = design("14.2", options);
    const Result expected = run(whole, beam);
    ASSERT_TRUE(result.done) << result.reason;
    ASSERT_EQ(result.sweep.size(), expected.sweep.size());
    for (std::size_t at = 0; at < result.sweep.size(); ++at) {
      EXPECT_EQ(result.sweep[at].mhz, expected.sweep[at].mhz) << at;
      EXPECT_EQ(result.sweep[at].swr50, expected.sweep[at].swr50) << at;
    }
    ASSERT_EQ(result.span.has_value(), expected.span.has_value());
    if (result.span) {
      EXPECT_EQ(result.span->low.mhz, expected.span->low.mhz);
      EXPECT_EQ(result.span->high.mhz, expected.span->high.mhz);
    }
    EXPECT_EQ(result.minimum_mhz, expected.minimum_mhz);
    EXPECT_EQ(result.minimum_swr, expected.minimum_swr);
    EXPECT_EQ(result.minimum_at_edge, expected.minimum_at_edge);
    EXPECT_EQ(result.minimum_gain_dbi, expected.minimum_gain_dbi);
  }
}

// Over ground the take-off angle comes from the elevation cut, and the
// azimuth cut at it is asked for once, in the next batch.
TEST(Case, OverGroundTakeOffThenItsAzimuth) {
  CaseOptions options;
  options.ground = Ground::average;
  options.height_m = 10;
  Case one = design("14.2", options);
  StandIn beam;
  int asked = 0;
  for (int batch = 0; !one.finished(); ++batch) {
    for (std::size_t at = 0; at < one.batch().size(); ++at) {
      const std::string& deck = one.batch()[at];
      if (deck.find("\nRP 0 1 360 1000 62 0 1 1\n") != std::string::npos) {
        EXPECT_EQ(batch, 1) << "the azimuth cut is asked for once the take-off angle is known";
        ++asked;
      }
      one.give(at, beam.output(deck));
    }
    one.next();
  }
  const Result& result = one.result();
  ASSERT_TRUE(result.done) << result.reason;
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(result.elevation_deg, 28);
  EXPECT_DOUBLE_EQ(result.gain_dbi, 9);
  EXPECT_DOUBLE_EQ(result.front_back_db, 7);
  ASSERT_EQ(result.azimuth.size(), 360u);
  EXPECT_DOUBLE_EQ(result.azimuth[180].second, 9);
  EXPECT_EQ(result.elevation.size(), 90u);
}

// The hemisphere in bands of 12 rows of theta, which together hold every
// row once.
TEST(Case, HemisphereInBands) {
  Case one = design("14.2", CaseOptions{});
  std::string cards;
  for (const std::string& deck : one.batch())
    if (const std::size_t at = deck.find("\nRP 0 "); at != std::string::npos && deck.find(" 360 1000 ", at) != std::string::npos)
      cards += deck.substr(at + 1, deck.find('\n', at + 1) - at);
  EXPECT_EQ(cards,
            "RP 0 12 360 1000 0 0 1 1\nRP 0 12 360 1000 12 0 1 1\nRP 0 12 360 1000 24 0 1 1\n"
            "RP 0 12 360 1000 36 0 1 1\nRP 0 12 360 1000 48 0 1 1\nRP 0 12 360 1000 60 0 1 1\n"
            "RP 0 12 360 1000 72 0 1 1\nRP 0 7 360 1000 84 0 1 1\n");
  EXPECT_EQ(one.batch().size(), 8u + 3u);
}

TEST(Case, ResultAsJson) {
  StandIn beam;
  // The program reads "14,2" as 14, and so does the case.
  CharSource typed("14,2");
  Case one = Case::of_figures(compute_dimensions(read_design_frequency(typed).value), one_hemisphere());
  const Result result = run(one, beam);
  const std::string json = to_json(result, CaseOptions{});
  EXPECT_EQ(json.rfind("{\"state\":\"done\",\"design_mhz\":14,\"shown_mhz\":\"14.0\"", 0), 0u) << json.substr(0, 200);
  Case none = design("0");
  EXPECT_EQ(to_json(none.result(), CaseOptions{}).rfind("{\"state\":\"unmodelled\",\"reason\":\"no beam", 0), 0u);
}

// The page says "on your" target within 0.05 % either side, the percent
// beyond it; a target of nothing is on no minimum.
TEST(Case, OnTargetWithinAFiftiethOfAPercent) {
  struct Row {
    double minimum_mhz, target_mhz;
    bool on;
  };
  const Row rows[] = {
      {14.2, 14.2, true},        {14.2021, 14.2, true},  {14.1979, 14.2, true},  {14.2070, 14.2, true},
      {14.2072, 14.2, false},    {14.1928, 14.2, false}, {14.3, 14.2, false},    {7.0034, 7.0, true},
      {7.0036, 7.0, false},      {14.2, 0, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(on_target(row.minimum_mhz, row.target_mhz), row.on) << row.minimum_mhz << " for " << row.target_mhz;
}

// The minimum said against the frequency wanted, for a design made for
// another: on it, or the percent above or below; nothing to say when the
// design is for the frequency wanted (to the six digits shown). Against the
// design frequency, the signed percent.
TEST(Case, MinimumAgainstTheTargetAndTheDesign) {
  struct Row {
    double minimum_mhz, target_mhz, design_mhz;
    std::optional<std::string> against;
    const char* offset;
  };
  const Row rows[] = {
      {14.2021, 14.2, 13.7473, "on your 14.2", "+3.3 %"},
      {14.3, 14.2, 13.7473, "0.70 % above your 14.2", "+4.0 %"},
      {14.1, 14.2, 13.7473, "0.70 % below your 14.2", "+2.6 %"},
      // 14.1999998 is 14.2 in single precision, so the design is for the target.
      {14.6012, 14.2, 14.1999998, std::nullopt, "+2.8 %"},
      {13.8, 14.2, 14.2, std::nullopt, "\u22122.8 %"},
      {7.0036, 7.0, 6.9, "0.05 % above your 7", "+1.5 %"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(against_target_words(row.minimum_mhz, row.target_mhz, row.design_mhz), row.against) << row.minimum_mhz;
    EXPECT_EQ(offset_words(row.minimum_mhz, row.design_mhz), row.offset) << row.minimum_mhz;
  }
}

}  // namespace
}  // namespace quentravolis::simulation
