#include "simulation/feedline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "simulation/deck.h"

namespace quentravolis::simulation {

namespace {

constexpr double metres_per_100ft = 100 * metres_per_foot;
const double db_per_neper = 20 / std::numbers::ln10;

// Datasheet figures, nominal, dB per 100 ft at 10 and 100 MHz:
// - RG-58: Belden 8240 (solid polyethylene, 66 %), 1.4 and 4.9 dB, the
//   figures the ARRL Antenna Book's coax table carries for it; the NA5N
//   coax table gives RG-58A/C the same 1.4 dB at HF.
// - RG-8X: Belden 9258 (foamed polyethylene, 82 %), 1.0 dB at 10 MHz as
//   the Santa Clara County ARES cable table has it and 3.1 dB at 100 MHz,
//   the one Belden figure ke6mgb.com's calculator confirms.
// - RG-213: Belden 8267 (solid polyethylene, 66 %), 0.6 and 1.9 dB.
// - LMR-400: Times Microwave's datasheet, 85 %, its attenuation formula
//   0.122290 √f + 0.000260 f dB per 100 ft (f in MHz): 0.39 and 1.25 dB.
// - 450 Ω window line: The Wireman's 553 (18 AWG stranded copper-clad
//   steel), whose measured Z0 is 395 Ω and velocity factor 0.902 (N7WS's
//   measurements as AC6LA reduced them, TowerTalk, February 2017; no
//   "450 Ω" line measures 450 Ω), and dry line's loss from the ARRL's TLW,
//   0.152 dB at 30 MHz, taken as √f: 0.09 and 0.28 dB. Wet or dirty line
//   loses several times more.
constexpr std::array<LineChoice, 5> choices{{
    {"rg58", "RG-58", {50, 0.66, 1.4, 4.9}, false},
    {"rg8x", "RG-8X", {50, 0.82, 1.0, 3.1}, false},
    {"rg213", "RG-213", {50, 0.66, 0.6, 1.9}, false},
    {"lmr400", "LMR-400", {50, 0.85, 0.39, 1.25}, false},
    {"window450", "450\u00a0\u03a9 window line", {395, 0.902, 0.09, 0.28}, true},
}};

// The figures' a and b in a √f + b f, f in MHz.
struct LossTerms {
  double conductor, dielectric;
};
LossTerms terms_of(const LineType& type) {
  const double root10 = std::sqrt(10.0);
  const double conductor = (10 * type.loss_10_db - type.loss_100_db) / (10 * (root10 - 1));
  return {conductor, (type.loss_10_db - conductor * root10) / 10};
}

double nepers_per_metre(const LineType& type, double mhz) {
  return matched_loss_db_per_100ft(type, mhz) / db_per_neper / metres_per_100ft;
}

Complex complex_of(Impedance z) { return {z.resistance, z.reactance}; }
Impedance impedance_of(Complex z) { return {z.real(), z.imag()}; }

// The impedance seen through `tanh_gl` of line, the line's own transform
// (a negative length's tanh gives its inverse).
Complex through(Complex z0, Complex tanh_gl, Complex load) {
  return z0 * (load + z0 * tanh_gl) / (z0 + load * tanh_gl);
}

}  // namespace

std::span<const LineChoice> line_choices() { return choices; }

const LineChoice* line_named(std::string_view name) {
  for (const LineChoice& choice : choices)
    if (name == choice.name) return &choice;
  return nullptr;
}

std::optional<std::string> line_refusal(const LineType& type) {
  if (!(type.z0_ohms > 0) || std::isinf(type.z0_ohms)) return "the line's Z0 must be more than 0\u00a0\u03a9";
  if (!(type.velocity_factor > 0 && type.velocity_factor <= 1))
    return "the velocity factor must be more than 0 and at most 1: nothing in a line travels faster than light";
  if (!(type.loss_10_db >= 0 && type.loss_100_db >= 0) || std::isinf(type.loss_10_db) || std::isinf(type.loss_100_db))
    return "a line's loss cannot be negative";
  if (type.loss_100_db < type.loss_10_db) return "a line loses more at 100 MHz than at 10 MHz, never less";
  if (type.loss_100_db > 10 * type.loss_10_db)
    return "a line loses at most ten times as much at 100 MHz as at 10 MHz (its dielectric's loss grows as the frequency)";
  return std::nullopt;
}

double matched_loss_db_per_100ft(const LineType& type, double mhz) {
  const LossTerms terms = terms_of(type);
  return std::max(0.0, terms.conductor * std::sqrt(mhz) + terms.dielectric * mhz);
}

std::optional<std::string> length_refusal(double length_m) {
  if (!(length_m > 0) || std::isinf(length_m)) return "the line's length must be more than 0";
  return std::nullopt;
}

Complex propagation(const Line& line, double mhz) {
  const double beta = 2 * std::numbers::pi * mhz / (light_metres_mhz * line.type.velocity_factor);
  return Complex{nepers_per_metre(line.type, mhz), beta} * line.length_m;
}

Impedance rig_end(const Line& line, double mhz, Impedance load) {
  return impedance_of(through(line.type.z0_ohms, std::tanh(propagation(line, mhz)), complex_of(load)));
}

Impedance antenna_end(const Line& line, double mhz, Impedance measured) {
  return impedance_of(through(line.type.z0_ohms, -std::tanh(propagation(line, mhz)), complex_of(measured)));
}

double matched_loss_db(const Line& line, double mhz) {
  return matched_loss_db_per_100ft(line.type, mhz) * line.length_m / metres_per_100ft;
}

double two_way_loss_db(const Line& line, double mhz) { return 2 * matched_loss_db(line, mhz); }

// The power into the line over the power into the load, from the forward
// and reflected waves at each end (a forward wave of 1 V at the load).
double total_loss_db(const Line& line, double mhz, Impedance load) {
  const Complex z0 = line.type.z0_ohms;
  const Complex gamma = (complex_of(load) - z0) / (complex_of(load) + z0);
  const Complex grown = std::exp(propagation(line, mhz));
  const auto power = [&](Complex volts, Complex amps) { return (volts * std::conj(amps)).real(); };
  const double into_line = power(grown + gamma / grown, (grown - gamma / grown) / z0);
  const double into_load = power(1.0 + gamma, (1.0 - gamma) / z0);
  return 10 * std::log10(into_line / into_load);
}

Complex reflection(Impedance z, double reference_ohms) {
  return (complex_of(z) - reference_ohms) / (complex_of(z) + reference_ohms);
}

std::optional<double> swr_at_antenna(double rig_swr, double two_way_db) {
  const double at_rig = (rig_swr - 1) / (rig_swr + 1);
  const double at_antenna = at_rig * std::pow(10.0, two_way_db / 20);
  if (!(at_antenna < 1)) return std::nullopt;
  return (1 + at_antenna) / (1 - at_antenna);
}

RigFigures rig_figures(const Line& line, double mhz, Impedance load) {
  RigFigures figures;
  figures.mhz = mhz;
  figures.rig = rig_end(line, mhz, load);
  figures.swr50 = swr(figures.rig, 50);
  figures.swr_z0 = swr(figures.rig, line.type.z0_ohms);
  figures.matched_loss_db = matched_loss_db(line, mhz);
  figures.total_loss_db = total_loss_db(line, mhz, load);
  figures.watts_at_antenna = 100 * std::pow(10.0, -figures.total_loss_db / 10);
  return figures;
}

}  // namespace quentravolis::simulation
