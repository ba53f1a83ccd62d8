// What the page asks of the program's module for the yard: the cut list and
// the trim from the design the run printed (read from the typed text by the
// program's own reader), the analyser's Touchstone file read, and the
// simulated sweep written as one. Text comes in through yard_text, JSON goes
// out, NUL-terminated.

#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/char_source.h"
#include "simulation/json.h"
#include "simulation/touchstone.h"
#include "simulation/yard.h"
#include "work/dimensions.h"

namespace {

namespace simulation = quentravolis::simulation;
using simulation::json_number;
using simulation::json_text;

// A command's exports run its constructors before each call and its
// destructors after it: what outlives a call is made once and never freed.
std::string& handed() {
  static auto* const text = new std::string;
  return *text;
}
std::string& answered() {
  static auto* const text = new std::string;
  return *text;
}

const char* answer(std::string json) {
  answered() = std::move(json);
  return answered().c_str();
}

const char* refused(std::string_view reason) {
  return answer("{\"state\":\"refused\",\"reason\":" + json_text(reason) + "}");
}

// The design of the typed text handed in, as the run computes it; none
// after a fault, when the run draws nothing either.
std::optional<quentravolis::Dimensions> design_typed() {
  quentravolis::CharSource source(handed());
  const auto frequency = quentravolis::read_design_frequency(source);
  if (frequency.fault) return std::nullopt;
  const auto design = quentravolis::compute_dimensions(frequency.value);
  if (design.fault || !(design.value.halfwave > 0) || std::isinf(design.value.frequency)) return std::nullopt;
  return design.value;
}

std::string row_json(const simulation::CutRow& row, std::string_view wire) {
  return "{\"wire\":" + json_text(wire) + ",\"name\":" + json_text(row.name) +
         ",\"length_m\":" + json_number(row.exact_m) + ",\"cut_m\":" + json_number(row.cut_m) +
         ",\"length_text\":" + json_text(simulation::feet_inches(row.exact_m) + " · " + simulation::metres_text(row.exact_m)) +
         ",\"cut_text\":" + json_text(simulation::feet_inches(row.cut_m) + " · " + simulation::metres_text(row.cut_m)) + "}";
}

}  // namespace

// Room for `size` bytes of the next text handed in, which the page fills.
extern "C" __attribute__((export_name("yard_text"))) char* yard_text(std::size_t size) {
  handed().assign(size, '\0');
  return handed().data();
}

// The cut list of the typed design with `allowance_m` at each end of a wire:
// {"state":"done","design_mhz":..,"rows":[{"wire":"leg-a",...},...]}.
extern "C" __attribute__((export_name("yard_cut_list"))) const char* yard_cut_list(double allowance_m) {
  const auto design = design_typed();
  if (!design) return refused("no design to cut");
  if (!(allowance_m >= 0) || !std::isfinite(allowance_m)) return refused("the allowance must be 0 or more");
  const simulation::CutList cut = simulation::cut_list(*design, allowance_m);
  return answer("{\"state\":\"done\",\"design_mhz\":" + json_number(cut.design_mhz) + ",\"rows\":[" +
                row_json(cut.leg_a, "leg-a") + "," + row_json(cut.leg_b, "leg-b") + "," +
                row_json(cut.director, "director") + "," + row_json(cut.spacing, "spacing") + "]}");
}

// The trim of the typed design, cut with `allowance_m`, whose minimum was
// measured at `measured_mhz`, wanted at `target_mhz`; with the wires as
// trimmed, for the page to simulate.
extern "C" __attribute__((export_name("yard_trim"))) const char* yard_trim(double allowance_m, double measured_mhz,
                                                                        double target_mhz) {
  const auto design = design_typed();
  if (!design) return refused("no design to trim");
  if (!(measured_mhz > 0 && target_mhz > 0) || !std::isfinite(measured_mhz) || !std::isfinite(target_mhz))
    return refused("the measured and the wanted frequency must be more than 0 MHz");
  const simulation::CutList cut = simulation::cut_list(*design, allowance_m);
  const simulation::Trim trim = simulation::trim(cut, measured_mhz, target_mhz);
  return answer("{\"state\":\"done\",\"factor\":" + json_number(trim.factor) + ",\"leg_cm\":" +
                json_number(trim.leg_cm) + ",\"director_cm\":" + json_number(trim.director_cm) +
                ",\"spacing_cm\":" + json_number(trim.spacing_cm) + ",\"redesign_mhz\":" +
                json_number(trim.design_mhz) + ",\"advice\":" + json_text(trim.advice) +
                ",\"wires\":{\"leg_m\":" + json_number(cut.leg_a.exact_m * trim.factor) + ",\"director_m\":" +
                json_number(cut.director.exact_m * trim.factor) + ",\"spacing_m\":" +
                json_number(cut.spacing.exact_m) + "}}");
}

// The Touchstone file handed in, for a beam wanted at `target_mhz`: its
// points, the minimum and the 2:1 span, or why it is refused.
extern "C" __attribute__((export_name("yard_measured"))) const char* yard_measured(double target_mhz) {
  const auto read = simulation::read_touchstone(handed());
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  const auto& points = std::get<std::vector<simulation::MeasuredPoint>>(read);
  const auto minimum = simulation::measured_minimum(points, target_mhz);
  if (const auto* why = std::get_if<std::string>(&minimum)) return refused(*why);
  const simulation::Minimum& least = std::get<simulation::Minimum>(minimum);
  std::string json = "{\"state\":\"done\",\"minimum\":{\"mhz\":" + json_number(least.mhz) + ",\"swr\":" +
                     json_number(least.swr) + "},\"span\":";
  if (const auto span = simulation::measured_span(points, least.lowest))
    json += "{\"low\":" + json_number(span->low.mhz) + ",\"high\":" + json_number(span->high.mhz) +
            ",\"low_open\":" + (span->low.beyond_sweep ? "true" : "false") +
            ",\"high_open\":" + (span->high.beyond_sweep ? "true" : "false") + "}";
  else
    json += "null";
  json += ",\"points\":[";
  for (std::size_t at = 0; at < points.size(); ++at)
    json += (at ? ",[" : "[") + json_number(points[at].mhz) + "," + json_number(points[at].r) + "," +
            json_number(points[at].x) + "," + json_number(points[at].swr50) + "]";
  return answer(json + "]}");
}

// A .s1p of the points handed in, a line "MHZ R X" each.
extern "C" __attribute__((export_name("yard_s1p"))) const char* yard_s1p() {
  std::vector<simulation::MeasuredPoint> points;
  const char* at = handed().c_str();
  for (;;) {
    char* end = nullptr;
    const double mhz = std::strtod(at, &end);
    if (end == at) break;
    const double r = std::strtod(end, &end);
    const double x = std::strtod(end, &end);
    points.push_back({mhz, r, x, 0});
    at = end;
  }
  return answer(simulation::touchstone_s1p(points));
}
