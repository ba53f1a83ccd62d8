#include "simulation/yard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "simulation/choices.h"
#include "simulation/joined.h"

namespace quentravolis::simulation {

namespace {

double metres_of(float feet) { return static_cast<double>(feet) * metres_per_foot; }

CutRow wire(std::string_view name, float feet, double allowance_m, double margin) {
  const double exact = metres_of(feet);
  const double hung = exact * (1 + margin);
  return {name, exact, hung, hung + 2 * allowance_m};
}

// Eighths reduced: 4/8 is 1/2, 2/8 and 6/8 are quarters.
std::string fraction_of(long long eighths) {
  if (eighths == 0) return "";
  long long denominator = 8;
  while (eighths % 2 == 0) eighths /= 2, denominator /= 2;
  return joined({std::to_string(eighths), "/", std::to_string(denominator)});
}

std::string format(const char* pattern, double value) {
  char text[48];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// "21.3 cm (8 3/8 in)", without a sign: the verb says which way.
std::string change_text(double cm) {
  const double size = std::abs(cm);
  return joined({format("%.1f cm", size), " (", feet_inches(size / 100), ")"});
}

}  // namespace

CutList cut_list(const Dimensions& design, double allowance_m, double margin) {
  const double space = metres_of(design.space);
  return {static_cast<double>(design.frequency), margin, wire("leg A", design.lega, allowance_m, margin),
          wire("leg B", design.lega, allowance_m, margin), wire("director", design.director, allowance_m, margin),
          {"spacing", space, space, space}};
}

std::string feet_inches(double metres) {
  const std::string sign = metres < 0 ? "-" : "";
  const long long eighths = std::llround(std::abs(metres) / metres_per_inch * 8);
  const long long feet = eighths / 96;
  const long long inches = eighths % 96 / 8;
  const std::string fraction = fraction_of(eighths % 8);
  const std::string feet_part = feet > 0 ? joined({std::to_string(feet), " ft "}) : "";
  const std::string inch_part = inches > 0 ? joined({std::to_string(inches), fraction.empty() ? "" : " "})
                                : fraction.empty() ? "0"
                                                   : "";
  return joined({sign, feet_part, inch_part, fraction, " in"});
}

std::string metres_text(double metres) { return format("%.3f m", metres); }

double trim_tolerance_mhz(double target_mhz, std::optional<double> step_mhz) {
  constexpr double repeatable = 0.001;
  return std::max(step_mhz.value_or(0), target_mhz * repeatable);
}

Trim trim(const CutList& cut, double measured_mhz, double target_mhz, double tolerance_mhz) {
  Trim result{};
  result.factor = measured_mhz / target_mhz;
  const double change = result.factor - 1;
  result.leg_cm = cut.leg_a.hung_m * change * 100;
  result.director_cm = cut.director.hung_m * change * 100;
  result.spacing_cm = cut.spacing.hung_m * change * 100;
  // The beam as hung is the basis design cut long, which resonates as a
  // design for its frequency over the margin would.
  result.design_mhz = cut.design_mhz / (1 + cut.margin) * target_mhz / measured_mhz;
  const double percent = change * 100;
  const std::string minimum = joined({"Your minimum is at ", format("%.6g", measured_mhz), " MHz, "});
  const std::string target = format("%g", target_mhz);
  // Below what the sentence shows there is nothing to say.
  if (std::abs(percent) < 0.005) {
    result.leave = true;
    result.advice = joined({minimum, "on ", target, ": the lengths are right as they are."});
    return result;
  }
  const std::string off = joined({format("%.2f %%", std::abs(percent)), change > 0 ? " above " : " below ", target});
  if (std::abs(measured_mhz - target_mhz) <= tolerance_mhz) {
    result.leave = true;
    result.advice = joined({minimum, off, ", within ", significant_text(tolerance_mhz, 3),
                            " MHz of it, nearer than a measurement repeats: leave it."});
    return result;
  }
  result.advice = joined({minimum, off, ": ", change > 0 ? "lengthen" : "shorten", " each leg by ", change_text(result.leg_cm),
                          " at its outer end and the director by ", change_text(result.director_cm), ", ",
                          change_text(result.director_cm / 2),
                          " at each end; or, if the next beam errs as this one did, design for ",
                          format("%.6g", result.design_mhz), " MHz and cut its printed lengths",
                          cut.margin > 0 ? " with no margin." : "."});
  return result;
}

}  // namespace quentravolis::simulation

namespace quentravolis::simulation {

namespace {

// A reading further than this from the beam's frequency is of another beam.
constexpr double farthest_reading = 0.2;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

Wires trimmed_beam(const CutList& cut, const Trim& trim, double simulated_mhz, double measured_mhz) {
  const double built = simulated_mhz / measured_mhz;
  return {cut.leg_a.hung_m * built + trim.leg_cm / 100, cut.director.hung_m * built + trim.director_cm / 100,
          cut.spacing.hung_m * built};
}

std::string checking_words(const Trim& trim) { return joined({trim.advice, " Simulating the trimmed beam\u2026"}); }

const char* name_of(SpacingChange change) {
  switch (change) {
    case SpacingChange::widen:
      return "widen";
    case SpacingChange::narrow:
      return "narrow";
    case SpacingChange::stays:
      break;
  }
  return "stays";
}

SpacingVerdict spacing_verdict(const Trim& trim, double trimmed_mhz, double target_mhz, double tolerance_mhz) {
  SpacingVerdict verdict{};
  verdict.off_percent = (trimmed_mhz / target_mhz - 1) * 100;
  const bool off = std::abs(trimmed_mhz - target_mhz) > tolerance_mhz;
  const bool above = trimmed_mhz > target_mhz;
  // Off the way the trim went: the spacing, unscaled, is why.
  if (off && above == (trim.factor > 1)) {
    verdict.change = above ? SpacingChange::widen : SpacingChange::narrow;
    verdict.spacing_cm = std::abs(trim.spacing_cm);
  }
  const std::string said =
      verdict.change == SpacingChange::stays
          ? "the spacing may stay."
          : joined({verdict.change == SpacingChange::widen ? "widen" : "narrow", " the spacing by ", change_text(verdict.spacing_cm), " too."});
  verdict.words = joined({trim.advice, " Trimmed so, with the spacing as it is, the simulation puts the minimum at ",
                          format("%.4f", trimmed_mhz), " MHz, ", format("%.2f", std::abs(verdict.off_percent)), " % ",
                          verdict.off_percent < 0 ? "below " : "above ", frequency_words(target_mhz), ": ", said});
  return verdict;
}

std::optional<std::string> unlike_warning(double measured_r, double measured_swr, double simulated_r, double simulated_swr) {
  const auto unlike = [](double measured, double simulated) {
    return std::isfinite(measured) && measured > 0 && simulated > 0 &&
           (measured > simulated * unlike_factor || measured * unlike_factor < simulated);
  };
  const auto ohms = [](double value) { return joined({format("%.0f", value), " \u03a9"}); };
  if (unlike(measured_r, simulated_r))
    return joined({"Not like this beam: ", ohms(measured_r), " at its minimum where the beam has ", ohms(simulated_r),
                   " (more than ", significant_text(unlike_factor, 3), " times apart); read as it is, but check that it is "
                   "this beam's sweep, through its own feed line."});
  if (unlike(measured_swr, simulated_swr))
    return joined({"Not like this beam: an SWR of ", format("%.2f", measured_swr), " at its minimum where the beam has ",
                   format("%.2f", simulated_swr), " (more than ", significant_text(unlike_factor, 3),
                   " times apart); read as it is, but check that it is this beam's sweep, through its own feed line."});
  return std::nullopt;
}

std::variant<Reading, std::string> read_reading(std::string_view typed, double target_mhz) {
  const std::string_view text = trimmed(typed);
  std::string number(text);
  const std::size_t comma = number.find(',');
  if (comma != std::string::npos) number[comma] = '.';
  const double mhz = plain_decimal_number(number).value_or(0);
  if (!(mhz > 0) || !std::isfinite(mhz))
    return joined({text.empty() ? "nothing" : quoted_words(text), " is not a frequency in MHz"});
  if (std::abs(mhz / target_mhz - 1) > farthest_reading)
    return joined({shortest_text(mhz), " MHz is more than 20 % from the beam's ", frequency_words(target_mhz),
                   " MHz: not a reading of this beam"});
  const std::string said = comma == std::string::npos
                               ? ""
                               : joined({" (", quoted_words(text), " read with its comma as the decimal point)"});
  return Reading{mhz, comma != std::string::npos,
                 joined({"Measured: the lowest SWR at ", shortest_text(mhz), " MHz", said, "."})};
}

}  // namespace quentravolis::simulation

namespace quentravolis::simulation {

std::optional<AllowanceUnit> allowance_unit_named(std::string_view name) {
  if (name == "in") return AllowanceUnit::in;
  if (name == "cm") return AllowanceUnit::cm;
  return std::nullopt;
}

std::variant<Allowance, std::string> read_allowance(std::string_view typed, AllowanceUnit unit, AllowanceUnit shown) {
  constexpr double metres_per_cm = 0.01;
  const std::string_view text = trimmed(typed);
  const auto value = text.empty() ? std::optional<double>(0) : plain_decimal_number(text);
  if (!value || !std::isfinite(*value))
    return joined({"the allowance ", quoted_words(text), " is not a number of ", unit == AllowanceUnit::in ? "inches" : "centimetres"});
  if (!(*value >= 0)) return std::string("the allowance must be 0 or more");
  const double per_unit = unit == AllowanceUnit::in ? metres_per_inch : metres_per_cm;
  const double metres = *value * per_unit;
  if (unit == shown) return Allowance{metres, shortest_text(*value)};
  constexpr double cm_per_inch = 2.54;
  const double in_shown = shown == AllowanceUnit::cm ? *value * cm_per_inch : *value / cm_per_inch;
  return Allowance{metres, shortest_text(std::strtod(format("%.1f", in_shown).c_str(), nullptr))};
}

constexpr double most_margin_percent = 5;

std::variant<double, std::string> read_margin(std::string_view typed) {
  const std::string_view text = trimmed(typed);
  const auto value = text.empty() ? std::optional<double>(0) : plain_decimal_number(text);
  if (!value || !std::isfinite(*value)) return joined({"the margin \u201c", quoted_words(text), "\u201d is not a number of per cent"});
  if (!(*value >= 0 && *value <= most_margin_percent)) return std::string("the margin must be from 0 to 5 %");
  return *value;
}

double expected_minimum(const CutList& cut, double basis_minimum_mhz) { return basis_minimum_mhz / (1 + cut.margin); }

std::string cut_list_words(const CutList& cut, const CutWords& words) {
  const std::string target = frequency_words(words.target_mhz);
  const std::string design = frequency_words(cut.design_mhz);
  const std::string basis =
      words.centring ? joined({"Cut from the design for ", design, " MHz, which the simulation finds centres the SWR minimum on your ",
                               target, " MHz"})
      : words.waiting ? joined({"The program's printed lengths for ", design, " MHz, until the simulation finds the design that centres the "
                                "SWR minimum on your ", target, " MHz; its lengths follow"})
                      : joined({"Cut from the program's printed lengths for ", design, " MHz"});
  const std::string margin = cut.margin > 0 ? joined({", every wire ", significant_text(cut.margin * 100, 6), " % long (not the spacing)"}) : "";
  if (words.waiting || !(words.basis_minimum_mhz > 0)) return joined({basis, margin, "."});
  return joined({basis, margin, ": expect the lowest SWR near ", three_digits(expected_minimum(cut, words.basis_minimum_mhz)),
                 " MHz; then trim."});
}

}  // namespace quentravolis::simulation
