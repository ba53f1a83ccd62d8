// The feed line and the match against Debian's nec2c running the network
// itself: the beam's deck with a short wire far off carrying the source,
// joined to the feed by nec2c's TL card (lossless, the velocity factor in
// its length) or with the match's parts in the deck, series parts as LD
// cards on the feed segment and parts across the feed as shorted TL stubs.
// The core's transform of the plain sweep must give what nec2c gives with
// the line or the network in the deck.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "simulation/deck.h"
#include "simulation/feedline.h"
#include "simulation/match.h"
#include "simulation/nec_output.h"
#include "simulation/json.h"
#include "simulation/printf.h"
#include "simulation/request.h"
#include "simulation/shack.h"
#include "work/dimensions.h"

namespace quentravolis::simulation {
namespace {

// The beam of `mhz`, swept ±10 % in 1 % steps, as the core writes it.
std::string beam_deck(float mhz, double step_percent = 1, int count = 21) {
  DeckOptions options;
  options.from_percent = -10;
  options.step_percent = step_percent;
  options.count = count;
  const auto figures = compute_dimensions(mhz);
  const auto modelled = model(figures, options);
  return deck(figures.value, std::get<Geometry>(modelled), options);
}

// The deck with wire 3, one segment of 1 cm 100 m away, as the source, and
// `cards` (TL and LD) after the loads; the feed segment is 1 26.
std::string with_network(const std::string& deck, const std::string& cards) {
  std::istringstream in(deck);
  std::string out, line;
  while (std::getline(in, line)) {
    if (line.rfind("GE", 0) == 0) out += "GW 3 1 100 0 0 100 0.01 0 0.0001\n";
    if (line.rfind("EX", 0) == 0) {
      out += "EX 0 3 1 0 1 0\n" + cards;
      continue;
    }
    out += line + "\n";
  }
  return out;
}

std::vector<FeedSample> run(const std::string& deck) {
  // A file of this run's own, as CTest runs the tests side by side, with a
  // short name: nec2c holds a file's name in 80 characters.
  static const unsigned run = std::random_device{}();
  static int decks = 0;
  const std::string name = format("%s/shack-%08x-%d.nec", std::filesystem::temp_directory_path().c_str(), run, ++decks);
  std::ofstream(name) << deck;
  const std::string command = "timeout 60 " NEC2C " -i" + name + " -o" + name + ".out >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  std::stringstream output;
  output << std::ifstream(name + ".out").rdbuf();
  std::remove(name.c_str());
  std::remove((name + ".out").c_str());
  const auto read = read_nec_output(output.str());
  if (!std::holds_alternative<std::vector<FrequencyOutput>>(read)) return {};
  std::vector<FeedSample> sweep;
  for (const FrequencyOutput& one : std::get<std::vector<FrequencyOutput>>(read)) sweep.push_back({one.mhz, *one.feed});
  return sweep;
}

const float designs[] = {7.1f, 14.2f, 28.5f};

// The source's own wire stands across the network's port: what nec2c gives
// with the network, less the short wire alone (the same deck with nothing
// joined to it), in parallel.
std::vector<FeedSample> through_port(const std::vector<FeedSample>& with, const std::vector<FeedSample>& alone) {
  std::vector<FeedSample> port;
  for (std::size_t at = 0; at < with.size() && at < alone.size(); ++at) {
    const std::complex<double> z{with[at].feed.resistance, with[at].feed.reactance};
    const std::complex<double> wire{alone[at].feed.resistance, alone[at].feed.reactance};
    const std::complex<double> joined = 1.0 / (1.0 / z - 1.0 / wire);
    port.push_back({with[at].mhz, {joined.real(), joined.imag()}});
  }
  return port;
}

// nec2c takes light's speed as 299.8 m/µs: the TL card's length is of that
// light, so that its phase is the line's.
double tl_length(double length_m, double vf) { return length_m / vf * 299.8 / light_metres_mhz; }

// nec2c's TL card is lossless: the core's line without loss, to 0.1 Ω at
// every point, coax and window line.
TEST(ShackNec, LosslessLineAsTheTlCard) {
  const struct {
    double z0, vf, length_m;
  } lines[] = {{50, 0.66, 30}, {395, 0.902, 20}};
  for (const float mhz : designs) {
    const std::string plain = beam_deck(mhz);
    const auto antenna = run(plain);
    ASSERT_EQ(antenna.size(), 21u) << mhz;
    const auto alone = run(with_network(plain, ""));
    for (const auto& kind : lines) {
      const Line line{{kind.z0, kind.vf, 0, 0}, kind.length_m};
      const auto rig = through_port(
          run(with_network(plain, format("TL 3 1 1 26 %.9g %.9g 0 0 0 0\n", kind.z0, tl_length(kind.length_m, kind.vf)))), alone);
      ASSERT_EQ(rig.size(), antenna.size());
      for (std::size_t at = 0; at < rig.size(); ++at) {
        const Impedance ours = rig_end(line, antenna[at].mhz, antenna[at].feed);
        EXPECT_NEAR(ours.resistance, rig[at].feed.resistance, 0.1) << mhz << " " << kind.z0 << " " << rig[at].mhz;
        EXPECT_NEAR(ours.reactance, rig[at].feed.reactance, 0.1) << mhz << " " << kind.z0 << " " << rig[at].mhz;
      }
    }
  }
}

// A deck of one frequency, for the networks whose shunt part nec2c holds
// at one frequency only.
std::string at_one(const std::string& deck, double mhz) {
  std::istringstream in(deck);
  std::string out, line;
  while (std::getline(in, line)) out += (line.rfind("FR", 0) == 0 ? format("FR 0 1 0 0 %.9g 0", mhz) : line) + "\n";
  return out;
}

// The deck with `cards` before its source card, the source left on the feed.
std::string with_loads(const std::string& deck, const std::string& cards) {
  const std::size_t source = deck.find("\nEX ") + 1;
  return deck.substr(0, source) + cards + deck.substr(source);
}

// A part across the feed as nec2c holds it: a TL stub from the feed segment
// to the short wire, shorted at that end (its admittance there is huge), of
// the length that gives the part's susceptance at `mhz`. The short wire's
// own impedance stands across a short, so it counts for nothing.
std::string stub_card(double susceptance, double mhz) {
  double turn = std::atan(-1 / (50 * susceptance));
  if (turn <= 0) turn += std::numbers::pi;
  return format("TL 1 26 3 1 50 %.9g 0 0 1e12 0\n", turn / (2 * std::numbers::pi) * 299.8 / mhz);
}

// The network at `mhz` as nec2c runs it, the source on the feed segment:
// a series part next to the feed as an LD card on the feed segment, a part
// across as a stub; nec2c's feed impedance, with a series part on the rig's
// side of a part across then added to it (nec2c has nowhere to hold it).
Impedance nec_network(const std::string& plain, const Network& network, double mhz) {
  std::string loads, stubs;
  double rig_side = 0;
  bool across_yet = false;
  for (const Part& part : network.parts) {
    if (part.shunt) {
      stubs += stub_card(part.susceptance(mhz), mhz);
      across_yet = true;
    } else if (across_yet) {
      rig_side += part.reactance(mhz);
    } else {
      loads += part.kind == Part::Kind::coil ? format("LD 0 1 26 26 0 %.9g 0\n", part.value)
                                             : format("LD 0 1 26 26 0 0 %.9g\n", part.value);
    }
  }
  std::string deck = with_loads(at_one(plain, mhz), loads + stubs);
  const std::size_t geometry_end = deck.find("\nGE") + 1;
  deck.insert(geometry_end, "GW 3 1 100 0 0 100 0.01 0 0.0001\n");
  const auto theirs = run(deck);
  if (theirs.size() != 1) return {0, 0};
  return {theirs[0].feed.resistance, theirs[0].feed.reactance + rig_side};
}


// The series match over the whole sweep, as LD cards on the feed segment,
// and every network at the design frequency and at the sweep's ends
// through the TL card, against nec2c: the SWR to 0.1 %.
TEST(ShackNec, MatchAsNecRunsIt) {
  for (const float mhz : designs) {
    const std::string plain = beam_deck(mhz);
    const auto antenna = run(plain);
    ASSERT_EQ(antenna.size(), 21u) << mhz;
    const FeedSample centre = antenna[10];
    for (const Network& network : networks_for(centre.feed, centre.mhz)) {
      const Matched ours = matched(network, antenna, centre.mhz, centre.feed);
      const bool series_only = network.parts.size() == 1 && !network.parts[0].shunt;
      // A series part cancels the reactance alone; an L-network gives 50 Ω.
      EXPECT_NEAR(ours.swr_at_target, series_only ? swr({centre.feed.resistance, 0}, 50) : 1, 1e-9)
          << name_of(network.kind);
      if (series_only) {
        const Part& part = network.parts[0];
        const auto theirs = run(with_loads(plain, part.kind == Part::Kind::coil
                                                      ? format("LD 0 1 26 26 0 %.9g 0\n", part.value)
                                                      : format("LD 0 1 26 26 0 0 %.9g\n", part.value)));
        ASSERT_EQ(theirs.size(), antenna.size());
        for (std::size_t at = 0; at < theirs.size(); ++at)
          EXPECT_NEAR(ours.sweep[at].swr, swr(theirs[at].feed, 50), 1e-3 * ours.sweep[at].swr)
              << mhz << " " << name_of(network.kind) << " " << theirs[at].mhz;
      }
      for (const std::size_t at : {std::size_t{0}, std::size_t{10}, std::size_t{20}}) {
        const Impedance theirs = nec_network(plain, network, antenna[at].mhz);
        EXPECT_NEAR(ours.sweep[at].swr, swr(theirs, 50), 1e-3 * ours.sweep[at].swr)
            << mhz << " " << name_of(network.kind) << " " << antenna[at].mhz;
      }
    }
  }
}

// The deck with the driven element's legs scaled by `scale`, its feed
// and its segments kept.
std::string driven_scaled(const std::string& deck, double scale) {
  std::istringstream in(deck);
  std::string out, line;
  while (std::getline(in, line)) {
    int segments = 0;
    double x1, y1, z1, x2, y2, z2, radius;
    if (std::sscanf(line.c_str(), "GW 1 %d %lf %lf %lf %lf %lf %lf %lf", &segments, &x1, &y1, &z1, &x2, &y2, &z2, &radius) == 8)
      line = format("GW 1 %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g", segments, x1, y1 * scale, z1, x2, y2 * scale, z2, radius);
    out += line + "\n";
  }
  return out;
}

// The hairpin's coil across a feed on its circle (R below 50 Ω,
// X = −√(R (50 − R))) against nec2c with the coil in the deck as a shorted
// stub: the 14.2 MHz beam's driven element shortened to 90 %, where R is
// below 50 Ω, with a series coil on the feed segment that brings its
// reactance onto the circle; SWR 1 at the target, and the curve at the
// sweep's ends, to 0.1 %.
TEST(ShackNec, HairpinAsNecRunsIt) {
  const std::string shortened = driven_scaled(beam_deck(14.2f), 0.9);
  const auto antenna = run(shortened);
  ASSERT_EQ(antenna.size(), 21u);
  const FeedSample centre = antenna[10];
  const double r = centre.feed.resistance, omega = 2 * std::numbers::pi * centre.mhz * 1e6;
  ASSERT_LT(r, 50);
  const Impedance on_circle{r, -std::sqrt(r * (50 - r))};
  EXPECT_NEAR(hairpin_miss(on_circle), 0, 1e-12);
  const auto hairpin = hairpin_for(on_circle, centre.mhz);
  ASSERT_TRUE(hairpin);
  EXPECT_NEAR(hairpin->parts[0].value, 50 * r / (-on_circle.reactance * omega), 1e-15);
  EXPECT_NEAR(hairpin->loaded_q, std::sqrt(50 / r - 1), 1e-12);
  const Part onto{Part::Kind::coil, false, (on_circle.reactance - centre.feed.reactance) / omega};
  const Network network{NetworkKind::hairpin, {onto, hairpin->parts[0]}, hairpin->loaded_q};
  const Matched ours = matched(network, antenna, centre.mhz, centre.feed);
  EXPECT_NEAR(ours.swr_at_target, 1, 1e-9);
  for (const std::size_t at : {std::size_t{0}, std::size_t{10}, std::size_t{20}}) {
    const Impedance theirs = nec_network(shortened, network, antenna[at].mhz);
    EXPECT_NEAR(ours.sweep[at].swr, swr(theirs, 50), 1e-3 * ours.sweep[at].swr) << antenna[at].mhz;
  }
  EXPECT_FALSE(hairpin_for(centre.feed, centre.mhz));
  EXPECT_FALSE(hairpin_for({on_circle.resistance, -on_circle.reactance}, centre.mhz));
}

// The driven element's length alone does not bring this beam onto the
// hairpin's circle: from 90 % to 106 % its feed's conductance stays below
// 1/50 S (R is some 59 Ω at resonance), so the secant finds no scale; the
// row says why.
TEST(ShackNec, TheBeamsHairpinByLengthAlone) {
  const std::string plain = beam_deck(14.2f);
  double worst = -1;
  for (const double scale : {0.9, 0.94, 0.97, 1.0, 1.02, 1.04, 1.06}) {
    const auto antenna = run(driven_scaled(plain, scale));
    ASSERT_EQ(antenna.size(), 21u) << scale;
    worst = std::max(worst, hairpin_miss(antenna[10].feed));
    EXPECT_FALSE(hairpin_for(antenna[10].feed, antenna[10].mhz)) << scale;
  }
  EXPECT_LT(worst, -0.1);
}

// The 14.2 MHz beam over the study's sweep, 0.1 % steps: a coil of 0.561 µH at the feed
// gives SWR 1.03 at 14.2 MHz and below 2 from 13.802 to 14.539 MHz; 1.06
// and 1.11 with the coil 5 % and 10 % off.
TEST(ShackNec, TheBeamsSeriesCoil) {
  const auto antenna = run(beam_deck(14.2f, 0.1, 201));
  ASSERT_EQ(antenna.size(), 201u);
  const FeedSample centre = antenna[100];
  const auto networks = networks_for(centre.feed, centre.mhz);
  ASSERT_FALSE(networks.empty());
  ASSERT_EQ(networks[0].kind, NetworkKind::series_l);
  EXPECT_NEAR(networks[0].parts[0].value * 1e6, 0.561, 0.0005);
  const Matched coil = matched(networks[0], antenna, centre.mhz, centre.feed);
  EXPECT_NEAR(coil.swr_at_target, 1.03, 0.005);
  EXPECT_NEAR(coil.swr_off_5, 1.06, 0.005);
  EXPECT_NEAR(coil.swr_off_10, 1.11, 0.005);
  ASSERT_TRUE(coil.span);
  EXPECT_NEAR(coil.span->low.mhz, 13.802, 0.0005);
  EXPECT_NEAR(coil.span->high.mhz, 14.539, 0.0005);
  // With the coil 10 % off the span is narrower, never wider.
  ASSERT_TRUE(coil.span_off_10);
  EXPECT_LT(coil.span_off_10->high.mhz - coil.span_off_10->low.mhz, coil.span->high.mhz - coil.span->low.mhz);
}

// The deck the page saves with the line and with the series coil, as
// nec2c runs it: 30 m of lossless VF 0.66 line gives the closed form's
// 19.41 − j2.89 Ω to 0.1 Ω at 14.2 MHz (the short wire that carries the
// source stands across it); the coil, the matched curve at every point.
TEST(ShackNec, SavedDeckRuns) {
  const std::string plain = beam_deck(14.2f);
  const auto antenna = run(plain);
  ASSERT_EQ(antenna.size(), 21u);
  std::string sweep = "[";
  for (const FeedSample& point : antenna)
    sweep += format("%s[%.9g,%.9g,%.9g]", sweep.size() > 1 ? "," : "", point.mhz, point.feed.resistance, point.feed.reactance);
  sweep += "]";
  const auto saved = [&](const std::string& fields) {
    JsonWriter deck;
    deck.text(plain);
    const auto read = read_json(deck_answer("{\"deck\":" + deck.written() + ",\"sweep\":" + sweep +
                                            ",\"target_mhz\":14.2" + fields + "}"));
    const JsonValue& answer = std::get<JsonValue>(read);
    EXPECT_EQ(answer.members.at("state").text, "done") << fields;
    return answer.members.count("deck") ? answer.members.at("deck").text : std::string();
  };
  const std::string with_line = saved(R"(,"line":"custom","z0":"50","vf":"0.66","loss_10":"0","loss_100":"0","length":"30","unit":"m")");
  EXPECT_NE(with_line.find("CM nec2c's TL card is lossless"), std::string::npos) << with_line;
  const auto rig = run(with_line);
  ASSERT_EQ(rig.size(), 21u) << with_line;
  EXPECT_NEAR(rig[10].feed.resistance, 19.41, 0.1);
  EXPECT_NEAR(rig[10].feed.reactance, -2.89, 0.1);
  const std::string with_coil = saved(R"(,"network":"series-l")");
  const auto coiled = run(with_coil);
  ASSERT_EQ(coiled.size(), 21u) << with_coil;
  const auto networks = networks_for(antenna[10].feed, antenna[10].mhz);
  const Matched ours = matched(networks[0], antenna, antenna[10].mhz, antenna[10].feed);
  for (std::size_t at = 0; at < coiled.size(); ++at)
    EXPECT_NEAR(swr(coiled[at].feed, 50), ours.sweep[at].swr, 1e-3 * ours.sweep[at].swr) << coiled[at].mhz;
}

}  // namespace
}  // namespace quentravolis::simulation
