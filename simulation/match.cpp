/*
 * Computes the parts that bring a feed to 50 Ω and the SWR seen through them. The builders turn a
 * wanted reactance or susceptance at one frequency into henries or farads; through_network then
 * works out those fixed values afresh at any other frequency. matched runs it over a sweep and
 * again with the parts scaled, to show how far tolerance hurts. Parts are listed from the feed
 * toward the rig, and their order matters.
 */
#include "simulation/match.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "simulation/printf.h"

namespace quentravolis::simulation {

namespace {

constexpr double rig_ohms = 50;

// Angular frequency in radians per second, from MHz.
double omega(double mhz) { return 2 * std::numbers::pi * mhz * 1e6; }

// The part that has `reactance` at `mhz` in series, or `susceptance` across.
Part series_part(double reactance, double mhz) {
  // The reactance must not be 0, which would divide by zero below; callers test for it. At 10 MHz,
  // +50 Ω gives a coil of about 0.796 µH and -50 Ω a capacitor of about 318 pF.
  if (reactance > 0) return {Part::Kind::coil, false, reactance / omega(mhz)};
  return {Part::Kind::capacitor, false, -1 / (omega(mhz) * reactance)};
}
Part shunt_part(double susceptance, double mhz) {
  // The signs are the reverse of series_part's: a positive susceptance is a capacitor's. Zero is
  // again excluded by the callers.
  if (susceptance > 0) return {Part::Kind::capacitor, true, susceptance / omega(mhz)};
  return {Part::Kind::coil, true, -1 / (omega(mhz) * susceptance)};
}

// The two L-networks from the feed: across the feed first when its
// resistance is above 50 Ω (its conductance is then below 1/50 S), else in
// series first; `sign` picks the root.
Network l_network(Impedance feed, double mhz, double sign, NetworkKind kind) {
  const double r = feed.resistance, x = feed.reactance;
  Network network{kind, {}, 0};
  if (r > rig_ohms) {
    const double g = r / (r * r + x * x), b = -x / (r * r + x * x);
    // The susceptance that leaves a series resistance of 50 Ω, from g / (g² + B²) = 50. The root
    // is real because g is at most 1/r, below 1/50. For a feed of 100 Ω, g = 0.01 and B = ±0.01;
    // with the plus sign the feed becomes 50 - j50 and a series +50 Ω finishes it.
    const double wanted = sign * std::sqrt(g / rig_ohms - g * g);
    const double left = -wanted / (g * g + wanted * wanted);  // the reactance once across
    // The shunt part supplies only what the feed's own susceptance lacks; when nothing is lacking
    // there is no part.
    if (wanted != b) network.parts.push_back(shunt_part(wanted - b, mhz));
    if (left != 0) network.parts.push_back(series_part(-left, mhz));
    network.loaded_q = std::abs(wanted) / g;
  } else {
    // The series reactance that brings the conductance to 1/50 S. For 25 Ω it is ±25; with the
    // plus sign, 25 + j25 has a susceptance of -0.02 S, which a shunt capacitor of +0.02 S
    // cancels. At exactly 50 Ω the root is 0 and no shunt part is added.
    const double wanted = sign * std::sqrt(rig_ohms * r - r * r);
    const double susceptance = -wanted / (r * r + wanted * wanted);  // once in series
    if (wanted != x) network.parts.push_back(series_part(wanted - x, mhz));
    if (susceptance != 0) network.parts.push_back(shunt_part(-susceptance, mhz));
    network.loaded_q = std::abs(wanted) / r;
  }
  return network;
}

}  // namespace

double Part::reactance(double mhz) const {
  return kind == Kind::coil ? omega(mhz) * value : -1 / (omega(mhz) * value);
}
double Part::susceptance(double mhz) const {
  return kind == Kind::coil ? -1 / (omega(mhz) * value) : omega(mhz) * value;
}

const char* name_of(NetworkKind kind) {
  switch (kind) {
    case NetworkKind::series_l: return "series-l";
    case NetworkKind::series_c: return "series-c";
    case NetworkKind::l_network_1: return "l-network-1";
    case NetworkKind::l_network_2: return "l-network-2";
    case NetworkKind::hairpin: return "hairpin";
  }
  return "";
}

Impedance through_network(const Network& network, double mhz, Impedance feed, double scale) {
  std::complex<double> z{feed.resistance, feed.reactance};
  // Each part is a copy, so scaling it leaves the network as designed. A shunt part adds to the
  // admittance, a series part to the impedance.
  for (Part part : network.parts) {
    part.value *= scale;
    if (part.shunt) z = 1.0 / (1.0 / z + std::complex<double>{0, part.susceptance(mhz)});
    else z += std::complex<double>{0, part.reactance(mhz)};
  }
  return {z.real(), z.imag()};
}

std::vector<Network> networks_for(Impedance feed, double mhz) {
  std::vector<Network> networks;
  // Without reactance there is nothing to cancel, and series_part cannot take 0.
  if (feed.reactance != 0) {
    const Part part = series_part(-feed.reactance, mhz);
    const NetworkKind kind = part.kind == Part::Kind::coil ? NetworkKind::series_l : NetworkKind::series_c;
    networks.push_back({kind, {part}, std::abs(feed.reactance) / (feed.resistance + rig_ohms)});
  }
  // The L-network formulas divide by the resistance or conductance and take roots that need it
  // positive.
  if (feed.resistance > 0) {
    networks.push_back(l_network(feed, mhz, 1, NetworkKind::l_network_1));
    networks.push_back(l_network(feed, mhz, -1, NetworkKind::l_network_2));
  }
  return networks;
}

double hairpin_miss(Impedance feed) {
  const double r = feed.resistance, x = feed.reactance;
  // A feed of 25 - j25 gives 50 × 25 / 1250 - 1 = 0, on the circle.
  return 50 * r / (r * r + x * x) - 1;
}

std::string hairpin_reason(Impedance feed, double mhz) {
  // The sign is printed apart from the magnitude, so that a negative reactance shows a true minus
  // sign.
  const char* sign = feed.reactance < 0 ? "\u2212" : "+";
  return std::string("a hairpin, a coil across the feed alone, reaches 50\u00a0\u03a9 only from a resistance R below 50\u00a0\u03a9 "
                     "with the reactance \u2212\u221a(R (50 \u2212 R)); ") +
         format("this beam's feed is %.1f %s j%.1f\u00a0\u03a9 at %.3f MHz, its conductance %.2f times the 1/50 S it needs, ",
                feed.resistance, sign, std::abs(feed.reactance), mhz, hairpin_miss(feed) + 1) +
         "and the page does not re-cut its driven element to reach it";
}

std::optional<Network> hairpin_for(Impedance feed, double mhz) {
  const double r = feed.resistance, x = feed.reactance;
  // Only a capacitive feed has a susceptance that a coil can cancel.
  if (!(x < 0 && r > 0 && std::abs(hairpin_miss(feed)) < 0.01)) return std::nullopt;
  // The coil's susceptance −1/(ωL) cancels the feed's, −X / (R² + X²).
  const double omega = 2 * std::numbers::pi * mhz * 1e6;
  // For 25 - j25 at 10 MHz this is 1250 / (ω × 25), about 0.796 µH.
  const double henries = (r * r + x * x) / (omega * -x);
  // The 1 % tolerance lets in a resistance just above 50 Ω, where 50 / r - 1 is negative; max
  // keeps the root real.
  return Network{NetworkKind::hairpin, {Part{Part::Kind::coil, true, henries}}, std::sqrt(std::max(0.0, 50 / r - 1))};
}

std::optional<double> hairpin_next_scale(double scale_a, Impedance feed_a, double scale_b, Impedance feed_b) {
  const double miss_a = hairpin_miss(feed_a), miss_b = hairpin_miss(feed_b);
  // Written as a negation so that a NaN miss, as from a feed of zero, also gives none.
  if (!(std::abs(miss_b - miss_a) > 1e-12) || scale_a == scale_b) return std::nullopt;
  // Misses of -0.2 at scale 1.00 and -0.1 at 0.98 lead to 0.96.
  return scale_b - miss_b * (scale_b - scale_a) / (miss_b - miss_a);
}

Impedance feed_at(std::span<const FeedSample> sweep, double mhz) {
  // These two tests leave a frequency strictly inside the sweep, so the search below stops by the
  // last sample and the interval it divides by is not zero.
  if (mhz <= sweep.front().mhz) return sweep.front().feed;
  if (mhz >= sweep.back().mhz) return sweep.back().feed;
  std::size_t at = 1;
  while (sweep[at].mhz < mhz) ++at;
  const FeedSample& low = sweep[at - 1];
  const FeedSample& high = sweep[at];
  const double t = (mhz - low.mhz) / (high.mhz - low.mhz);
  return {low.feed.resistance + t * (high.feed.resistance - low.feed.resistance),
          low.feed.reactance + t * (high.feed.reactance - low.feed.reactance)};
}

Matched matched(const Network& network, std::span<const FeedSample> sweep, double target_mhz, Impedance feed_at_target) {
  Matched one{network, {}, 0, 0, 0, std::nullopt, std::nullopt};
  for (const FeedSample& sample : sweep)
    one.sweep.push_back({sample.mhz, swr(through_network(network, sample.mhz, sample.feed), rig_ohms)});
  // The target has its own feed, passed in, rather than one interpolated from the sweep.
  const auto at_target = [&](double scale) {
    return swr(through_network(network, target_mhz, feed_at_target, scale), rig_ohms);
  };
  one.swr_at_target = at_target(1);
  one.swr_off_5 = std::max(at_target(0.95), at_target(1.05));
  one.swr_off_10 = std::max(at_target(0.9), at_target(1.1));
  // The figures at the target stand without a sweep; the spans stay none.
  if (one.sweep.empty()) return one;
  one.span = span_below(one.sweep, swr_minimum(one.sweep), 2);
  const auto span_scaled = [&](double scale) {
    std::vector<SwrPoint> off;
    for (const FeedSample& sample : sweep)
      off.push_back({sample.mhz, swr(through_network(network, sample.mhz, sample.feed, scale), rig_ohms)});
    // The minimum is sought anew, since scaled parts can move it to another point.
    return span_below(off, swr_minimum(off), 2);
  };
  const auto low = span_scaled(0.9), high = span_scaled(1.1);
  // A missing span counts as -1, narrower than a real one, so if either side has no span below 2:1
  // the result has none.
  const auto width = [](const std::optional<Span>& span) { return span ? span->high.mhz - span->low.mhz : -1.0; };
  one.span_off_10 = width(low) <= width(high) ? low : high;
  return one;
}

}  // namespace quentravolis::simulation
