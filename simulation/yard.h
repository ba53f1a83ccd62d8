// From the design to the wire in the yard: the lengths to cut, with the
// wire each insulator's loop takes, and the trim that moves a measured SWR
// minimum onto the frequency wanted. Values and text out, no I/O.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "simulation/deck.h"
#include "work/dimensions.h"

namespace quentravolis::simulation {

// The inch is defined in metres exactly, as the foot is (deck.h).
constexpr double metres_per_inch = 0.0254;
// The wire an insulator's loop takes at one end of a wire: about 6 in.
constexpr double usual_allowance_m = 6 * metres_per_inch;

// One wire, or the spacing: the length of the design the list is cut
// from, the length hung between the insulators (a wire's made longer by the
// margin, so that the beam needs only shortening; the spacing as it is),
// and the length to cut, which for a wire adds an allowance at both its ends
// (a leg's are at the centre insulator and at its outer end).
struct CutRow {
  std::string_view name;
  double exact_m;
  double hung_m;
  double cut_m;
};

struct CutList {
  double design_mhz;
  double margin;  // a fraction: 0.02 cuts every wire 2 % long
  CutRow leg_a;
  CutRow leg_b;
  CutRow director;
  CutRow spacing;  // measured between the wires, nothing to cut
  std::array<CutRow, 4> rows() const { return {leg_a, leg_b, director, spacing}; }
};

// The design's exact single-precision figures in feet, in metres in double
// (an exact product with 0.3048 up to the double's last bit); every wire
// `margin` long (a fraction), the spacing never.
CutList cut_list(const Dimensions& design, double allowance_m = usual_allowance_m, double margin = 0);

// The margin typed, in per cent, 0 to 5 (nothing typed is none); or why it
// is refused. More than 5 % leaves more to trim than the loops hold.
std::variant<double, std::string> read_margin(std::string_view typed);

// The sentence under the cut list. `target_mhz`: the frequency wanted;
// `centring`: the cut list is of the design that centres the minimum on it
// (F′) rather than of the printed lengths; `waiting`: F′ is asked for but
// not yet known, and the printed lengths stand in; `basis_minimum_mhz`:
// where the simulation puts the basis design's minimum, 0 when unknown.
struct CutWords {
  double target_mhz;
  bool centring;
  bool waiting;
  double basis_minimum_mhz;
};
std::string cut_list_words(const CutList& cut, const CutWords& words);
// Where the first sweep of a beam cut so should find its minimum: the basis
// design's, moved down by the margin.
double expected_minimum(const CutList& cut, double basis_minimum_mhz);

// A length in feet and inches to the nearest eighth of an inch, the eighths
// reduced and carried into inches and feet: "16 ft 5 3/4 in", "7 7/8 in".
std::string feet_inches(double metres);
// A length in metres to the millimetre: "5.023 m".
std::string metres_text(double metres);

// What to change so that the SWR minimum measured at `measured_mhz` moves to
// `target_mhz`. Every length scales with the wavelength, so the wires as
// hung, as the cut list cut them (margin and all), are multiplied by
// measured / target: a minimum above the target means wires too short.
// A minimum within `tolerance_mhz` of the target is left as it is: nearer
// than the sweep can tell (trim_tolerance_mhz).
struct Trim {
  double factor;
  double leg_cm;       // each leg, at its outer end; negative shortens
  double director_cm;  // the whole director, half of it at each end
  double spacing_cm;
  double design_mhz;   // the frequency to design for instead, cut to its printed lengths
  bool leave;          // within the tolerance: nothing to trim
  std::string advice;  // all of it in one sentence
};
Trim trim(const CutList& cut, double measured_mhz, double target_mhz, double tolerance_mhz = 0);

// How near the target a minimum is as near as a sweep tells: the larger of
// its step beside the minimum and 0.1 % of the target, below any
// analyser's repeatability; 0.1 % for a reading typed (no step).
double trim_tolerance_mhz(double target_mhz, std::optional<double> step_mhz);

}  // namespace quentravolis::simulation

namespace quentravolis::simulation {

// The beam as built, modelled, then trimmed: every length of the cut list
// scaled by simulated / measured (the cut list's simulation has its minimum
// at `simulated_mhz`, the beam's was measured at `measured_mhz`), so that
// the model's minimum lies where the beam's was measured; then the wires
// trimmed as `trim` says, each leg at its outer end, the director at both.
// The spacing stays the built beam's: the trim does not scale it with the
// wires, which would move the minimum some 0.13 % on a beam built 2 % short.
Wires trimmed_beam(const CutList& cut, const Trim& trim, double simulated_mhz, double measured_mhz);

// While the trimmed beam is simulated: the trim's sentence, and that.
std::string checking_words(const Trim& trim);

// The trimmed beam's simulated minimum at `trimmed_mhz`: within the
// tolerance of `target_mhz` the spacing may stay. Further off, the spacing
// left as built is why (the wires were scaled, it was not) when the
// minimum lies off the way the trim went, and then it changes by its share
// of the scale: wider after lengthening (a wider spacing lowers the
// minimum), narrower after shortening. Off the other way the spacing is
// not the cause, and stays. The trim's sentence and the verdict in one.
enum class SpacingChange { stays, widen, narrow };
const char* name_of(SpacingChange change);  // "stays", "widen", "narrow"
struct SpacingVerdict {
  SpacingChange change;
  double spacing_cm;   // how much, 0 when it stays
  double off_percent;  // of the trimmed minimum from the target
  std::string words;
};
SpacingVerdict spacing_verdict(const Trim& trim, double trimmed_mhz, double target_mhz, double tolerance_mhz);

// A measured minimum unlike the simulated beam's: its resistance or its
// SWR more than `unlike_factor` times the beam's, or less than the beam's
// over it (a dipole's 70 Ω where the beam has 36). The sweep is still read;
// this is the warning that names both figures; none when they agree or the
// file has no impedance.
constexpr double unlike_factor = 1.5;
std::optional<std::string> unlike_warning(double measured_r, double measured_swr, double simulated_r, double simulated_swr);

// An SWR meter's lowest reading, typed: the frequency, and the sentence
// that shows it ("Measured: the lowest SWR at 14.15 MHz."), which says so
// when a decimal comma was taken as the point.
struct Reading {
  double mhz;
  bool comma;
  std::string words;
};
// A plain decimal number of MHz, its first comma taken as the point, above
// 0 and within 20 % of the beam's `target_mhz`; else why it is refused.
std::variant<Reading, std::string> read_reading(std::string_view typed, double target_mhz);

}  // namespace quentravolis::simulation

namespace quentravolis::simulation {

// The allowance for each insulator's loop as typed, in inches or
// centimetres: its metres (nothing typed is none, 0 m), or why it is
// refused; and the same allowance shown in `shown`, to a tenth: 6 in is
// "15.2" cm, 15.2 cm "6" in.
enum class AllowanceUnit { in, cm };
std::optional<AllowanceUnit> allowance_unit_named(std::string_view name);  // "in", "cm"
struct Allowance {
  double metres;
  std::string shown_text;
};
std::variant<Allowance, std::string> read_allowance(std::string_view typed, AllowanceUnit unit, AllowanceUnit shown);

}  // namespace quentravolis::simulation
