/*
 * Supplies the wires, grounds, sweeps and height units to pick from, reads a typed height, and
 * words numbers for display. Typed text passes through trimmed and plain_decimal before strtod
 * sees it, and read_height turns a refusal into a sentence to show. Heights convert by way of
 * metres; wavelengths also need a design frequency, so the conversions return an optional. Rounded
 * figures go through significant_text and end in shortest_text, which settles the notation.
 * Nothing here keeps mutable state, so calls need no order.
 */
#include "simulation/choices.h"

#include <cmath>
#include <cstdlib>

#include "simulation/joined.h"
#include "simulation/printf.h"

namespace quentravolis::simulation {

namespace {

constexpr std::string_view no_break_space = "\u00a0";
// The order here is the order in which other_units_text lists its conversions.
constexpr std::array<HeightUnit, 3> height_units = {HeightUnit::ft, HeightUnit::m, HeightUnit::wavelengths};

// A fixed ASCII set rather than std::isspace, which depends on the locale and is undefined for a
// negative char, as UTF-8 bytes can be.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Digits, a point and digits, at least one digit in all; then an exponent.
bool plain_decimal(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = 0;
  while (at < text.size() && digit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') ++at;
  while (at < text.size() && digit(text[at])) ++at, ++digits;
  // Refuses a bare sign or a lone point, while "5." and ".5" pass.
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t exponent = 0;
    while (at < text.size() && digit(text[at])) ++at, ++exponent;
    if (exponent == 0) return false;
  }
  // Anything left over refuses the text: "10 m" and "1,5" stop short of the end.
  return at == text.size();
}

const char* symbol_of(HeightUnit unit) { return unit == HeightUnit::wavelengths ? "\u03bb" : name_of(unit); }

// Gauge 36 is 0.005 in across, gauge 0000 (-3) 0.46 in: 39 steps between,
// each the same ratio.
constexpr double gauge_36_mm = 0.127;
constexpr double gauge_ratio_over_39_steps = 92;

}  // namespace

// Inverts the geometric gauge scale and rounds to a whole gauge. For 2 mm, 39 * ln(2 / 0.127) /
// ln(92) is about 23.8, and 36 less that is 12.2, so gauge 12. The diameter must be above zero for
// the logarithm to be finite.
int nearest_awg(double diameter_mm) {
  const double gauge = 36 - 39 * std::log(diameter_mm / gauge_36_mm) / std::log(gauge_ratio_over_39_steps);
  return static_cast<int>(std::lround(gauge));
}

std::array<WireChoice, 3> wire_choices() {
  std::array<WireChoice, 3> choices{};
  std::size_t at = 0;
  // The list must not grow past the array's size, since the index is unchecked.
  for (const double diameter_mm : {1.0, 2.0, 4.0})
    choices[at++] = {diameter_mm, format("%g mm (%d AWG)", diameter_mm, nearest_awg(diameter_mm))};
  return choices;
}

std::array<GroundChoice, 4> ground_choices() {
  std::array<GroundChoice, 4> choices{};
  std::size_t at = 0;
  for (const Ground ground : {Ground::free, Ground::poor, Ground::average, Ground::good}) {
    const GroundConstants constants = constants_of(ground);
    choices[at++] = {ground, ground == Ground::free
                                 ? std::string("free space")
                                 : format("%s (\u03b5r %g, %g S/m)", name_of(ground), constants.permittivity,
                                          constants.siemens_per_metre)};
  }
  return choices;
}

// Both plans run from -10 % to +10 %: 200 steps of 0.1, or 40 of 0.5. Over ground the coarser step
// keeps the count down, as each frequency costs far more there.
SweepPlan sweep_plan(Ground ground) {
  if (ground == Ground::free) return {-10, 0.1, 201};
  return {-10, 0.5, 41};
}

// Matches the exact, case-sensitive spelling that name_of gives, so changing a name there changes
// what is accepted here.
std::optional<HeightUnit> height_unit_named(std::string_view name) {
  for (const HeightUnit unit : height_units)
    if (name == name_of(unit)) return unit;
  return std::nullopt;
}

const char* name_of(HeightUnit unit) {
  switch (unit) {
    case HeightUnit::ft:
      return "ft";
    case HeightUnit::m:
      return "m";
    case HeightUnit::wavelengths:
      return "wavelengths";
  }
  return "m";
}

std::optional<double> metres_of_height(double value, HeightUnit unit, std::optional<double> design_mhz) {
  switch (unit) {
    case HeightUnit::ft:
      return value * metres_per_foot;
    case HeightUnit::m:
      return value;
    case HeightUnit::wavelengths:
      break;
  }
  if (!design_mhz) return std::nullopt;
  return value * light_metres_mhz / *design_mhz;
}

std::optional<double> height_in(double metres, HeightUnit unit, std::optional<double> design_mhz) {
  switch (unit) {
    case HeightUnit::ft:
      return metres / metres_per_foot;
    case HeightUnit::m:
      return metres;
    case HeightUnit::wavelengths:
      break;
  }
  if (!design_mhz) return std::nullopt;
  return metres * *design_mhz / light_metres_mhz;
}

std::optional<HeightFigures> height_figures(Ground ground, std::optional<double> height_m,
                                            std::optional<double> height_wavelengths, double design_mhz) {
  constexpr double least_certain_wavelengths = 0.1;
  if (ground == Ground::free) return std::nullopt;
  // A height in metres wins over one in wavelengths, and with neither the height is 0. The
  // frequency is always passed, so the conversions dereferenced here hold a value.
  const auto metres = height_m ? height_m : metres_of_height(height_wavelengths.value_or(0), HeightUnit::wavelengths, design_mhz);
  // A height given in wavelengths is returned as given, not sent through metres and back, which
  // could change its last digits and tip the comparison with 0.1.
  const double wavelengths = height_wavelengths ? *height_wavelengths : *height_in(*metres, HeightUnit::wavelengths, design_mhz);
  return HeightFigures{*metres, *height_in(*metres, HeightUnit::ft, std::nullopt), wavelengths,
                       wavelengths < least_certain_wavelengths};
}

std::optional<double> plain_decimal_number(std::string_view text) {
  const std::string_view number = trimmed(text);
  // The check comes first because strtod alone would accept "inf", "nan", hexadecimal and a number
  // followed by other text.
  if (!plain_decimal(number)) return std::nullopt;
  // The copy supplies the terminating null that strtod needs and a string_view does not promise.
  return std::strtod(std::string(number).c_str(), nullptr);
}

namespace {

// The unit in a sentence, and a height a ham would type in it.
struct UnitWords {
  const char* plural;
  const char* example;
};
UnitWords words_of(HeightUnit unit) {
  switch (unit) {
    case HeightUnit::ft:
      return {"feet", "33"};
    case HeightUnit::m:
      return {"metres", "10"};
    case HeightUnit::wavelengths:
      return {"wavelengths", "0.5"};
  }
  return {"metres", "10"};
}

}  // namespace

std::variant<double, std::string> read_height(std::string_view text, HeightUnit unit) {
  const UnitWords words = words_of(unit);
  const auto height = plain_decimal_number(text);
  if (!height)
    return joined({"The height \u201c", quoted_words(trimmed(text)), "\u201d is not a number of ", words.plural,
                   ": type one, such as ", words.example, "."});
  // Zero or below would put the wires in the ground, which no deck models.
  if (!(*height > 0))
    return joined({"The height \u201c", quoted_words(trimmed(text)), "\u201d is not above the ground: type more than 0 ",
                   words.plural, ", such as ", words.example, "."});
  return *height;
}

std::string other_units_text(double metres, HeightUnit shown, std::optional<double> design_mhz) {
  // A frequency that is zero, negative or NaN counts as none, so wavelengths are left out rather
  // than shown as a meaningless figure.
  if (design_mhz && !(*design_mhz > 0)) design_mhz.reset();
  std::string text;
  for (const HeightUnit unit : height_units) {
    if (unit == shown) continue;
    const auto value = height_in(metres, unit, design_mhz);
    if (!value) continue;
    // For 10 m at 14.2 MHz, shown in metres, the pieces build "= 32.8 ft = 0.474 λ", with no-break
    // spaces before the units.
    text += joined({text.empty() ? "= " : " = ", three_digits(*value), no_break_space, symbol_of(unit)});
  }
  return text;
}

std::string quoted_words(std::string_view text) {
  constexpr int most = 40;
  int points = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A code point starts at every byte but a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(text[at]) & 0xc0) == 0x80) continue;
    // The cut falls at the start of the 41st code point, so no character is split and a text of
    // exactly 40 comes back whole.
    if (points++ == most) return joined({text.substr(0, at), "\u2026"});
  }
  return std::string(text);
}

// Rounded in decimal first, then as short as reads back.
std::string significant_text(double value, int digits) {
  if (!std::isfinite(value) || value == 0) return shortest_text(value);
  // With three digits 10.5567 prints as "1.06e+01", reads back as 10.6 and is shown as "10.6".
  return shortest_text(std::strtod(format("%.*e", digits - 1, value).c_str(), nullptr));
}

std::string three_digits(double value) { return significant_text(value, 3); }
std::string frequency_words(double value) { return significant_text(value, 6); }

std::string shortest_text(double value) {
  if (value == 0) return "0";  // and -0, as a person writes it
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // The fewest significant digits that read back as the value, as
  // "d.ddde+X"; printf's, since a table-driven shortest conversion would
  // double the page's module.
  std::string scientific;
  // Seventeen significant digits are enough for any double, so the loop ends with a text that
  // reads back exactly.
  for (int digits = 1; digits <= 17; ++digits) {
    scientific = format("%.*e", digits - 1, value);
    if (std::strtod(scientific.c_str(), nullptr) == value) break;
  }
  // The 'e' is always found, since NaN and the infinities have already returned.
  const std::size_t e = scientific.find('e');
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  const bool negative = scientific.front() == '-';
  std::string digits;
  for (std::size_t at = negative ? 1 : 0; at < e; ++at)
    if (scientific[at] != '.') digits += scientific[at];
  const std::string sign = negative ? "-" : "";
  // Where a script would write an exponent, so does this: "1e+21", "1e-7".
  if (exponent >= 21 || exponent < -6) {
    const std::string mantissa = digits.size() == 1 ? digits : joined({digits.substr(0, 1), ".", digits.substr(1)});
    return joined({sign, mantissa, "e", exponent < 0 ? "-" : "+", std::to_string(std::abs(exponent))});
  }
  // For 0.05 the digits are "5" and the exponent -2, so one zero goes after the point.
  if (exponent < 0) return joined({sign, "0.", std::string(static_cast<std::size_t>(-exponent - 1), '0'), digits});
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  // For 1200 the digits are "12" and four whole places are due, so two zeros pad it; 14.2 has
  // "142" and two places, and is split below.
  if (digits.size() <= whole) return joined({sign, digits, std::string(whole - digits.size(), '0')});
  return joined({sign, digits.substr(0, whole), ".", digits.substr(whole)});
}

}  // namespace quentravolis::simulation
