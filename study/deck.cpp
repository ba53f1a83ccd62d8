#include "study/deck.h"

#include <cmath>

#include "console/char_source.h"
#include "number_text/display.h"
#include "study/printf.h"
#include "work/fault_word.h"

namespace quentravolis::study {
namespace {

// The thin-wire kernel holds for segments of at least 8 wire radii, and the
// current's steps for segments of at most a tenth of a wavelength. Beyond a
// million radii the radius is lost in the rounding of the coordinates in
// nec2c's sums, and its impedances become noise (a negative efficiency at
// 1e-30 MHz).
constexpr double least_radii_per_segment = 8;
constexpr double most_radii_per_segment = 1e6;
constexpr double most_wavelengths_per_segment = 0.1;
constexpr int most_segments = 999;
constexpr int most_frequencies = 10001;

double metres(float feet) { return static_cast<double>(feet) * metres_per_foot; }


std::string shown(float value) { return std::string(show_number(value).view()); }

std::string reject(float frequency, const std::string& why) {
  std::string line = format("frequency %.9g MHz: ", static_cast<double>(frequency));
  line += why;
  return line;
}

std::string in_brackets(std::string_view word) {
  std::string text = " (";
  text += word;
  text += ")";
  return text;
}

int odd_nearest(double count) {
  const long half = std::lround((count - 1) / 2);
  return static_cast<int>(2 * (half < 0 ? 0 : half) + 1);
}

std::optional<std::string> check_options(const DeckOptions& options) {
  if (options.segments < 3 || options.segments > most_segments || options.segments % 2 == 0)
    return format("the segment count must be odd, from 3 to %d", most_segments);
  if (!(options.diameter_mm > 0) || !std::isfinite(options.diameter_mm))
    return std::string("the wire diameter must be a positive number of millimetres");
  if (options.height_wavelengths &&
      (!(*options.height_wavelengths > 0) || !std::isfinite(*options.height_wavelengths)))
    return std::string("the height must be a positive number of wavelengths");
  if (options.count < 1 || options.count > most_frequencies || !std::isfinite(options.from_percent) ||
      !std::isfinite(options.step_percent) || !(options.step_percent >= 0))
    return format("the frequencies need a finite start, a step of 0 or more and 1 to %d of them",
                  most_frequencies);
  if (!(options.elevation_degrees >= 0 && options.elevation_degrees <= 90))
    return std::string("the elevation must be from 0 to 90 degrees");
  return std::nullopt;
}

}  // namespace

Modelled model(const Outcome<Dimensions>& figures, const DeckOptions& options) {
  if (auto wrong = check_options(options)) return *wrong;
  const Dimensions& set = figures.value;
  if (figures.fault)
    return reject(set.frequency, "the figures end in a floating-point fault" + in_brackets(fault_word(*figures.fault)));
  if (std::isinf(set.frequency)) return reject(set.frequency, "every length is zero");
  if (!(set.halfwave > 0)) return reject(set.frequency, "the lengths are negative");

  Geometry geometry;
  geometry.frequency = set.frequency;
  geometry.driven_half = metres(set.lega);
  geometry.director_half = metres(set.director) / 2;
  geometry.spacing = metres(set.space);
  geometry.radius = options.diameter_mm / 2000;
  geometry.driven_segments = options.segments;
  geometry.director_segments =
      odd_nearest(options.segments * static_cast<double>(set.director) / static_cast<double>(set.halfwave));
  geometry.feed_segment = (options.segments + 1) / 2;

  const double design = static_cast<double>(set.frequency);
  const double first = design * (1 + options.from_percent / 100);
  const double last = first + design * options.step_percent / 100 * (options.count - 1);
  geometry.lowest_mhz = first;
  geometry.highest_mhz = last;
  if (!(first > 0)) return reject(set.frequency, "the frequencies asked for must be above 0 MHz");
  if (options.height_wavelengths) geometry.height = *options.height_wavelengths * light_metres_mhz / design;

  const double driven_segment = 2 * geometry.driven_half / geometry.driven_segments;
  const double director_segment = 2 * geometry.director_half / geometry.director_segments;
  const double shortest = std::min(driven_segment, director_segment);
  const double longest = std::max(driven_segment, director_segment);
  if (!std::isfinite(longest) || !std::isfinite(geometry.height) || !std::isfinite(last))
    return reject(set.frequency, "the lengths are beyond what a deck can hold");
  if (shortest < least_radii_per_segment * geometry.radius)
    return reject(set.frequency, format("segments of %.3g m are shorter than 8 wire radii (%.3g m)", shortest,
                                        least_radii_per_segment * geometry.radius));
  if (longest > most_radii_per_segment * geometry.radius)
    return reject(set.frequency, format("segments of %.3g m are longer than a million wire radii", longest));
  const double wavelength = light_metres_mhz / last;
  if (longest > most_wavelengths_per_segment * wavelength)
    return reject(set.frequency, format("segments of %.3g m are longer than a tenth of the wavelength at %.9g MHz",
                                        longest, last));
  if (options.height_wavelengths && !(geometry.height > geometry.radius))
    return reject(set.frequency, "the wire would touch the ground");
  return geometry;
}

std::string deck(const Dimensions& set, const Geometry& geometry, const DeckOptions& options) {
  const auto d = [](float value) { return static_cast<double>(value); };
  std::string text;
  text += format("CM quentravolis two-element beam for %s MHz (%.9g as read)\n", shown(set.frequency).c_str(),
                 d(set.frequency));
  text += format("CM driven %.9g ft, legs %.9g ft, director %.9g ft, spacing %.9g ft\n", d(set.halfwave),
                 d(set.lega), d(set.director), d(set.space));
  if (options.height_wavelengths)
    text += format("CM copper wire %.9g mm, %.9g wavelengths over average ground\n", options.diameter_mm,
                   *options.height_wavelengths);
  else
    text += format("CM copper wire %.9g mm, free space\n", options.diameter_mm);
  text += "CE\n";
  const double z = geometry.height;
  text += format("GW 1 %d 0 %.9g %.9g 0 %.9g %.9g %.9g\n", geometry.driven_segments, -geometry.driven_half, z,
                 geometry.driven_half, z, geometry.radius);
  text += format("GW 2 %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", geometry.director_segments, geometry.spacing,
                 -geometry.director_half, z, geometry.spacing, geometry.director_half, z, geometry.radius);
  if (options.height_wavelengths) {
    text += "GE 1\n";
    text += format("GN 2 0 0 0 %.9g %.9g\n", ground_permittivity, ground_siemens_per_metre);
  } else {
    text += "GE 0\n";
  }
  text += format("LD 5 0 0 0 %.9g\n", copper_siemens_per_metre);
  text += format("EX 0 1 %d 0 1 0\n", geometry.feed_segment);
  text += "PT -1 0 0 0\n";
  const double design = d(set.frequency);
  text += format("FR 0 %d 0 0 %.9g %.9g\n", options.count, geometry.lowest_mhz,
                 design * options.step_percent / 100);
  switch (options.pattern) {
    case DeckOptions::Pattern::none:
      text += "XQ\n";
      break;
    case DeckOptions::Pattern::hemisphere:
      text += "RP 0 91 360 1000 0 0 1 1\n";
      break;
    case DeckOptions::Pattern::forward_back:
      text += format("RP 0 1 2 1000 %.9g 0 0 180\n", 90 - options.elevation_degrees);
      break;
  }
  text += "EN\n";
  return text;
}

std::variant<float, std::string> read_frequency(std::string_view text) {
  CharSource source(text);
  const auto read = read_design_frequency(source);
  std::string why = "'";
  why += text;
  why += "'";
  if (read.fault) return why + ": the number ends in a floating-point fault" + in_brackets(fault_word(*read.fault));
  // With no number the program designs for not a number; the tool wants one
  // typed, so a not-a-number that the text does not spell is no frequency.
  const bool typed = !std::isnan(read.value) || text.find("NAN") != std::string_view::npos;
  if (!typed || source.taken() != text.size()) return why + " is not a frequency in MHz";
  return read.value;
}

}  // namespace quentravolis::study
