// The feed line between the antenna and the rig: a lossy transmission line
// by the telegrapher's equations, its loss at any frequency from the two
// figures a cable's datasheet gives, and every figure referred to either
// end, for the antenna's simulated feed and for a sweep taken in the shack.
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "simulation/sweep.h"

namespace quentravolis::simulation {

using Complex = std::complex<double>;

// A line as its datasheet gives it: the characteristic impedance (real,
// as for every type offered), the velocity factor, and the matched loss in
// dB per 100 ft at 10 and at 100 MHz.
struct LineType {
  double z0_ohms = 50;
  double velocity_factor = 0.66;
  double loss_10_db = 0;
  double loss_100_db = 0;
};

struct LineChoice {
  const char* name;   // as the page's select names it
  const char* label;  // as a ham reads it
  LineType type;
  bool balanced;      // its SWR is told against its own Z0 too, where a tuner or balun sits
};
// The lines offered, in the page's order, "custom" apart.
std::span<const LineChoice> line_choices();
const LineChoice* line_named(std::string_view name);

// Why a line typed cannot be used, in words; none when it can: Z0 above 0,
// a velocity factor above 0 and at most 1, losses of 0 or more, the loss at
// 100 MHz from as much as at 10 MHz (dielectric loss) to ten times it
// (conductor loss, which grows as the square root of frequency, can give
// no more than √10 of it, and the dielectric's share cannot be negative
// below 10 MHz).
std::optional<std::string> line_refusal(const LineType& type);

// The matched loss in dB per 100 ft at `mhz`: a √f + b f through the two
// figures, never below 0.
double matched_loss_db_per_100ft(const LineType& type, double mhz);

// A line of a type and a length.
struct Line {
  LineType type;
  double length_m = 0;
};
// Why a length cannot be used; none above 0 and finite.
std::optional<std::string> length_refusal(double length_m);

// The complex propagation over the whole length at `mhz`, γl = αl + jβl.
Complex propagation(const Line& line, double mhz);

// The impedance at the rig end of a line whose far end sees `load`.
Impedance rig_end(const Line& line, double mhz, Impedance load);
// The impedance at the antenna end of a line whose rig end reads `measured`:
// the inverse of rig_end.
Impedance antenna_end(const Line& line, double mhz, Impedance measured);

// The matched loss over the whole length, in dB.
double matched_loss_db(const Line& line, double mhz);
// The whole loss from the rig end to the load: the matched loss and the
// loss from the standing wave the load's mismatch makes, in dB.
double total_loss_db(const Line& line, double mhz, Impedance load);
// The loss the line adds there and back to a reflection, in dB: what a
// reading at the rig end cannot see past.
double two_way_loss_db(const Line& line, double mhz);

// A reflection on a line of `reference_ohms`, for the Smith chart and for
// referring an SWR back through the line's loss.
Complex reflection(Impedance z, double reference_ohms);

// An SWR read at the rig end through a line of `two_way_db` loss, referred
// to the antenna: on a line matched to the reference, loss only scales |Γ|.
// None when the reading is beyond what the line can show (|Γ| would be 1
// or more at the antenna).
std::optional<double> swr_at_antenna(double rig_swr, double two_way_db);

// Every figure at one frequency, referred to the rig end.
struct RigFigures {
  double mhz = 0;
  Impedance rig{0, 0};
  double swr50 = 0;
  double swr_z0 = 0;        // against the line's own Z0
  double matched_loss_db = 0;
  double total_loss_db = 0;
  double watts_at_antenna = 0;  // of 100 W put into the line
};
RigFigures rig_figures(const Line& line, double mhz, Impedance load);

}  // namespace quentravolis::simulation
