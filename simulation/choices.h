// The page's choices as the core decides them, each written once: the
// grounds offered with their constants, the wires with their gauges, the sweep asked over each, a height
// typed in feet, metres or wavelengths of the design frequency (with the
// foot and the speed of light of the decks, deck.h), and the short texts of
// the numbers shown beside them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "simulation/deck.h"

namespace quentravolis::simulation {

// A ground as the page offers it: its name and its words with the constants
// the deck gives nec2c, "poor (εr 5, 0.001 S/m)".
struct GroundChoice {
  Ground ground;
  std::string label;
};
std::array<GroundChoice, 4> ground_choices();

// A copper wire as the page offers it: its diameter, and its words with the
// nearest American gauge, "2 mm (12 AWG)".
struct WireChoice {
  double diameter_mm;
  std::string label;
};
std::array<WireChoice, 3> wire_choices();
// The American wire gauge nearest a diameter.
int nearest_awg(double diameter_mm);

// The sweep around the design frequency, in per cent of it.
struct SweepPlan {
  double from_percent;
  double step_percent;
  int count;
};
// ±10 % over every ground: in free space in the study's steps of 0.1 %, so
// that the span below 2:1, read between the points, is the study's to its
// printed digits; over ground, where each frequency costs nec2c some eight
// times more (the Sommerfeld integrals), in steps of 0.5 %, the case then
// finding the minimum on the 0.1 % grid.
SweepPlan sweep_plan(Ground ground);

// What a height is typed in.
enum class HeightUnit { ft, m, wavelengths };
// "ft", "m", "wavelengths"; none for another word.
std::optional<HeightUnit> height_unit_named(std::string_view name);
const char* name_of(HeightUnit unit);

// A height of `value` in `unit`, in metres, and a height in metres in
// `unit`; wavelengths are of the design frequency, none before it is known.
// Exact for metres; one rounding each for feet, two for wavelengths.
std::optional<double> metres_of_height(double value, HeightUnit unit, std::optional<double> design_mhz);
std::optional<double> height_in(double metres, HeightUnit unit, std::optional<double> design_mhz);

// Over ground, the height of a case in each unit, however it was asked;
// and under a tenth of a wavelength, where real ground varies most under
// the beam, the figures are uncertain. None in free space.
struct HeightFigures {
  double metres, feet, wavelengths;
  bool uncertain;
};
std::optional<HeightFigures> height_figures(Ground ground, std::optional<double> height_m,
                                            std::optional<double> height_wavelengths, double design_mhz);

// A plain decimal number with an optional exponent, blanks around it: its
// value; none for anything else ("0x10", "Infinity", "10,5", "10 m").
std::optional<double> plain_decimal_number(std::string_view text);

// A height as typed in `unit`: a plain decimal number with an optional
// exponent, blanks around it, above the ground; or the sentence that says
// why it is none, in the unit typed ("… is not a number of feet").
std::variant<double, std::string> read_height(std::string_view text, HeightUnit unit);

// The height of `metres` in the units other than `shown`, three digits
// each, a no-break space before the unit: "= 32.8 ft = 0.474 λ"; no
// wavelengths before the design frequency is known.
std::string other_units_text(double metres, HeightUnit shown, std::optional<double> design_mhz);

// Text from outside quoted back in a sentence: cut to its first 40 code
// points with an ellipsis, so that a long word cannot fill the page.
std::string quoted_words(std::string_view text);

// The number rounded to `digits` significant digits, as short as it reads
// back: significant_text(14250.5 / 1000, 9) is "14.2505".
std::string significant_text(double value, int digits);
// The number to three significant digits, as short as it reads back:
// 32.8084 is "32.8", 1000.4 is "1000", 0.0004736 is "0.000474".
std::string three_digits(double value);
// A frequency in a sentence: six significant digits, as short as it reads
// back, as the program holds 14.2 in single precision: 14.1999998 is "14.2".
std::string frequency_words(double value);
// The shortest text that reads back as `value`, fixed-point from 1e-6 to
// 1e21 and with an exponent beyond, as a script shows a number: "14.15",
// "0.1", "1e+41", "1e-7".
std::string shortest_text(double value);

}  // namespace quentravolis::simulation
