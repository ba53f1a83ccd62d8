// Reading nec2c's output, and the pattern's figures a beam is judged by:
// the main lobe and the gain forward and back. Text in, values out; the study and the page both
// read nec2c through this.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "simulation/sweep.h"

namespace quentravolis::simulation {

// One direction of a radiation pattern. `field_squared` is |E(theta)|^2 +
// |E(phi)|^2 in V^2/m^2, kept to six significant digits: nec2c prints the
// field with five, where the gain has two decimals, so neighbouring degrees
// can tie.
struct Gain {
  double theta;      // degrees from the zenith
  double phi;        // degrees from the director's side (x)
  double total_dbi;  // total power gain
  double field_squared;
};

struct FrequencyOutput {
  double mhz;  // as nec2c prints it (five digits)
  std::optional<Impedance> feed;
  std::vector<Gain> gains;  // in nec2c's order
};

// Every frequency of nec2c's output in deck order, or the one-line reason it
// cannot be read (an ERROR line, no frequency, a frequency without a feed
// impedance). Numbers are read from their printed text with strtod.
using NecOutput = std::variant<std::vector<FrequencyOutput>, std::string>;
NecOutput read_nec_output(std::string_view text);

// The frequencies a deck's FR card asks for, as nec2c reads them from the
// deck's text (the output prints them with five digits only).
struct Frequencies {
  double first_mhz;
  double step_mhz;
  int count;
};
std::optional<Frequencies> deck_frequencies(std::string_view deck);
double frequency_at(const Frequencies& asked, std::size_t point);

// The main lobe of a pattern: the direction of the strongest field; a tie
// goes to the direction nearer the horizon, then to the one nearer the
// director (phi 0). None for an output without a pattern.
std::optional<Gain> main_lobe(const FrequencyOutput& output);

// The strongest direction at one azimuth `phi` (toward the director at 0),
// ties as for the main lobe; over ground, the take-off angle.
std::optional<Gain> strongest_toward(const FrequencyOutput& output, double phi);

// The gain toward (theta, phi) exactly as the pattern holds it; the last if
// there are several.
std::optional<double> gain_toward(const FrequencyOutput& output, double theta, double phi);

// A forward-and-back pattern (toward phi 0 and away from it, at one
// elevation): the gain each way.
struct ForwardBack {
  double forward_dbi;
  double back_dbi;
};
std::optional<ForwardBack> forward_back(const FrequencyOutput& output);

}  // namespace quentravolis::simulation
