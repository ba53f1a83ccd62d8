// NEC-2 input decks for the beam the program designs, from its exact figures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "work/dimensions.h"

namespace quentravolis::study {

inline constexpr double metres_per_foot = 0.3048;          // exact by definition
inline constexpr double light_metres_mhz = 299.792458;     // c, in metres times megahertz
inline constexpr double copper_siemens_per_metre = 5.8e7;  // annealed copper
inline constexpr double ground_permittivity = 13;          // average ground
inline constexpr double ground_siemens_per_metre = 0.005;

// What the simulation is asked, besides the figures themselves.
struct DeckOptions {
  int segments = 51;          // on the driven element; odd, so that one segment is the feed
  double diameter_mm = 2.0;   // copper wire
  std::optional<double> height_wavelengths;  // over average ground; none: free space
  // Frequencies in per cent of the design frequency: the first, the step, how many.
  double from_percent = 0;
  double step_percent = 0;
  int count = 1;
  enum class Pattern {
    none,           // the feed impedance only
    hemisphere,     // the gain over the upper half of space, every degree
    forward_back,   // toward the director and away from it, at `elevation`
  } pattern = Pattern::none;
  double elevation_degrees = 0;
};

// The beam in metres, as the deck places it: the driven element along y at
// x = 0, the director parallel to it at x = spacing, both at z = height.
struct Geometry {
  float frequency = 0;            // MHz, as read
  double driven_half = 0;         // a leg
  double director_half = 0;
  double spacing = 0;
  double radius = 0;
  double height = 0;              // 0 in free space
  int driven_segments = 0;
  int director_segments = 0;      // the odd count nearest the driven one's share
  int feed_segment = 0;           // the driven element's centre segment
  double lowest_mhz = 0;          // of the frequencies the deck asks for
  double highest_mhz = 0;
};

// A geometry, or the one-line reason why the figures cannot be modelled.
using Modelled = std::variant<Geometry, std::string>;

// Checks the options, then the figures: a fault, zero, negative or infinite
// lengths, and segments outside the thin-wire model's range (shorter than 8
// wire radii or longer than a million, or longer than a tenth of the
// shortest wavelength asked for).
Modelled model(const Outcome<Dimensions>& figures, const DeckOptions& options);

// The deck itself: comment cards with the figures, then the wires, the
// environment, the feed, the frequencies and the pattern asked for.
std::string deck(const Dimensions& set, const Geometry& geometry, const DeckOptions& options);

// Reads a frequency the way the program does, from the whole of `text`;
// the reason on failure.
std::variant<float, std::string> read_frequency(std::string_view text);

}  // namespace quentravolis::study
