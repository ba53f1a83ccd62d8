// The networks that bring the beam's feed to 50 Ω at the target frequency,
// and the antenna with each over its sweep. A lumped network at the one
// feed changes nothing of the antenna's currents, so its closed form applied
// to the simulated impedance at every point is exact.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "simulation/sweep.h"

namespace quentravolis::simulation {

// One part of a network: a coil or a capacitor, in series with the feed
// line or across it.
struct Part {
  enum class Kind { coil, capacitor } kind;
  bool shunt;
  double value;  // henries or farads
  double reactance(double mhz) const;  // ohms, in series
  double susceptance(double mhz) const;  // siemens, across
};

enum class NetworkKind {
  series_l,
  series_c,
  l_network_1,  // the L-network whose shunt part is the lower reactance's sign
  l_network_2,
  hairpin,
};
const char* name_of(NetworkKind kind);

// A network from the feed toward the rig: `parts` in that order, each
// either in series or across the line where it stands.
struct Network {
  NetworkKind kind;
  std::vector<Part> parts;
  double loaded_q = 0;
};

// The impedance the rig's 50 Ω line sees through the network at `mhz`, of a
// feed of `feed`; every part scaled by `scale` (1 as designed).
Impedance through_network(const Network& network, double mhz, Impedance feed, double scale = 1);

// The networks for a feed of `feed` at `mhz`: the series part that cancels
// its reactance (a coil or a capacitor, as the reactance's sign asks; none
// when there is no reactance to cancel), and the two L-networks that bring
// it to 50 Ω exactly. A hairpin is not among them: see hairpin_for.
std::vector<Network> networks_for(Impedance feed, double mhz);

// Why a hairpin does not apply to a feed of `feed`: it is a coil across the
// feed, which reaches 50 Ω only from a resistance below 50 Ω with the
// reactance −√(R (50 − R)), said with how far off its conductance is.
std::string hairpin_reason(Impedance feed, double mhz);

// The hairpin for a feed of `feed` at `mhz`: a coil across the feed that
// cancels its susceptance, none unless its conductance is within 1 % of
// 1/50 S with a capacitive reactance, that is, R below 50 Ω and the
// reactance −√(R (50 − R)), where the coil leaves 50 Ω.
std::optional<Network> hairpin_for(Impedance feed, double mhz);

// How far the feed of `feed` is from the hairpin's circle: 50 G − 1, where
// G is its conductance, 0 on the circle and rising toward it as a driven
// element too long for it is shortened.
double hairpin_miss(Impedance feed);

// The driven element's next scale toward the hairpin's circle from two
// scales simulated (their feeds at the target), by the secant; none when
// the two give the same miss (the length does not move the feed there).
std::optional<double> hairpin_next_scale(double scale_a, Impedance feed_a, double scale_b, Impedance feed_b);

// One point of a sweep's feed.
struct FeedSample {
  double mhz;
  Impedance feed;
};

// The antenna with a network over its sweep: the SWR on 50 Ω at each
// point, the SWR at the target with the parts as designed and off by ±5 %
// and ±10 % (the worse of the two), and the span below 2:1, as designed
// and the narrower of the two with the parts 10 % off.
struct Matched {
  Network network;
  std::vector<SwrPoint> sweep;
  double swr_at_target = 0;
  double swr_off_5 = 0, swr_off_10 = 0;
  std::optional<Span> span;
  std::optional<Span> span_off_10;
};
Matched matched(const Network& network, std::span<const FeedSample> sweep, double target_mhz, Impedance feed_at_target);

// The feed at `mhz` between the sweep's points, linearly; at an end point
// beyond it. The sweep must not be empty and must rise in frequency.
Impedance feed_at(std::span<const FeedSample> sweep, double mhz);

}  // namespace quentravolis::simulation
