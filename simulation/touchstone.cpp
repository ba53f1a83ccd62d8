#include "simulation/touchstone.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "simulation/joined.h"

namespace quentravolis::simulation {
namespace {

using Complex = std::complex<double>;
constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr double line_ohms = 50;

enum class Parameter { s, z };
enum class Format { ri, ma, db };

// The option line's fields; each default is the one the format gives a field
// the line leaves out.
struct Options {
  double mhz_per_unit = 1000;  // GHz
  Parameter parameter = Parameter::s;
  Format format = Format::ma;
  double reference_ohms = 50;
};

std::string line_said(std::size_t line, const std::string& what) {
  return joined({"line ", std::to_string(line), ": ", what});
}

std::string lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

// 'word', in quotes.
std::string quoted(std::string_view word) { return joined({"'", word, "'"}); }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string_view> fields(std::string_view text) {
  std::vector<std::string_view> found;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && blank(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !blank(text[at])) ++at;
    if (at > start) found.push_back(text.substr(start, at - start));
  }
  return found;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as a file writes one: a sign, digits with at most one
// point, an exponent. strtod alone would take "inf", "nan" and hexadecimal.
bool decimal_syntax(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = 0;
  while (at < text.size() && digit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && digit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t exponent_digits = 0;
    while (at < text.size() && digit(text[at])) ++at, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return at == text.size();
}

std::optional<double> number(std::string_view text) {
  if (!decimal_syntax(text)) return std::nullopt;
  const std::string terminated(text);
  const double value = std::strtod(terminated.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Control bytes other than a tab and the two line ends mean a file that is
// not text; nothing of it is read then.
bool binary(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7f) return true;
  }
  return false;
}

// The option line's fields in any order and any case; the rest of the line
// after its '#'.
std::variant<Options, std::string> read_options(std::string_view rest, std::size_t line) {
  Options options;
  const auto words = fields(rest);
  for (std::size_t at = 0; at < words.size(); ++at) {
    const std::string word = lower(words[at]);
    if (word == "hz") options.mhz_per_unit = 1e-6;
    else if (word == "khz") options.mhz_per_unit = 1e-3;
    else if (word == "mhz") options.mhz_per_unit = 1;
    else if (word == "ghz") options.mhz_per_unit = 1e3;
    else if (word == "s") options.parameter = Parameter::s;
    else if (word == "z") options.parameter = Parameter::z;
    else if (word == "y" || word == "h" || word == "g")
      return line_said(line, joined({"the file holds ", words[at], " parameters; save the sweep as S parameters (S11)"}));
    else if (word == "ri") options.format = Format::ri;
    else if (word == "ma") options.format = Format::ma;
    else if (word == "db") options.format = Format::db;
    else if (word == "r") {
      const auto ohms = at + 1 < words.size() ? number(words[at + 1]) : std::nullopt;
      if (!ohms || *ohms <= 0) return line_said(line, "'R' is not followed by a reference resistance in ohms");
      options.reference_ohms = *ohms;
      ++at;
    } else {
      return line_said(line, joined({quoted(words[at]), " is not a field of a Touchstone option line"}));
    }
  }
  return options;
}

// Why a line of data before any option line means another kind of file.
std::string not_touchstone(std::string_view content, std::size_t line) {
  if (content.find(',') != std::string_view::npos)
    return line_said(line, "values separated by commas: a CSV file, not Touchstone; save the sweep as .s1p");
  for (const auto word : fields(content))
    if (!number(word))
      return line_said(line, joined({"a header of words (", quoted(word),
                                     "), not Touchstone: there is no option line such as '# MHz S RI R 50'"}));
  return line_said(line, "data before any option line such as '# MHz S RI R 50': not a Touchstone file");
}

Complex value_of(double first, double second, Format format) {
  constexpr double radians_per_degree = 3.14159265358979323846 / 180;
  switch (format) {
    case Format::ri:
      return {first, second};
    case Format::ma:
      return std::polar(first, second * radians_per_degree);
    case Format::db:
      return std::polar(std::pow(10.0, first / 20), second * radians_per_degree);
  }
  return {};
}

double swr_of(Complex reflection) {
  const double magnitude = std::abs(reflection);
  return std::isfinite(magnitude) && magnitude < 1 ? (1 + magnitude) / (1 - magnitude) : infinite;
}

// The feed from port 1's parameter, with port 2 (in a .s2p) ended in the
// reference resistance. An impedance parameter is normalised to it, as
// version 1 writes it; a reflection becomes an impedance and then the
// reflection on a 50-ohm line.
MeasuredPoint feed_of(double mhz, const std::vector<Complex>& values, const Options& options) {
  const double ohms = options.reference_ohms;
  if (options.parameter == Parameter::z) {
    Complex z = values[0];
    if (values.size() == 4) z -= values[1] * values[2] / (values[3] + 1.0);
    const Complex impedance = ohms * z;
    return {mhz, impedance.real(), impedance.imag(), swr_of((impedance - line_ohms) / (impedance + line_ohms))};
  }
  const Complex gamma = values[0];
  const Complex above = ohms * (1.0 + gamma);
  const Complex below = 1.0 - gamma;
  const Complex reflection = (above - line_ohms * below) / (above + line_ohms * below);
  if (below == Complex{}) return {mhz, infinite, 0, swr_of(reflection)};
  const Complex impedance = above / below;
  return {mhz, impedance.real(), impedance.imag(), swr_of(reflection)};
}

std::string mhz_text(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g MHz", mhz);
  return text;
}

// One line of data: a frequency and one pair (.s1p) or four (.s2p).
std::variant<MeasuredPoint, std::string> read_data(std::string_view content, std::size_t line,
                                               const Options& options) {
  const auto words = fields(content);
  if (words.size() != 3 && words.size() != 9)
    return line_said(line, std::to_string(words.size()) +
                               " numbers, where a .s1p line has 3 (frequency and S11) and a .s2p line 9");
  std::vector<double> numbers;
  for (const auto word : words) {
    const auto value = number(word);
    if (!value) return line_said(line, joined({quoted(word), " is not a number"}));
    numbers.push_back(*value);
  }
  std::vector<Complex> values;
  for (std::size_t at = 1; at + 1 < numbers.size(); at += 2)
    values.push_back(value_of(numbers[at], numbers[at + 1], options.format));
  return feed_of(numbers[0] * options.mhz_per_unit, values, options);
}

struct Line {
  std::size_t number;
  std::string_view content;  // without its comment and its line end
};

std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  for (std::size_t number = 1; start <= text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(start, end - start);
    content = content.substr(0, content.find('!'));
    lines.push_back({number, content});
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::variant<std::vector<MeasuredPoint>, std::string> read_touchstone(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return "the file is empty";
  if (binary(text)) return "the file holds binary bytes, not the text of a Touchstone file";
  std::optional<Options> options;
  std::vector<MeasuredPoint> points;
  std::size_t width = 0;
  std::size_t previous_line = 0;
  for (const auto& [number, content] : lines_of(text)) {
    const auto words = fields(content);
    if (words.empty()) continue;
    if (words[0][0] == '#') {
      // Only the first option line counts, as the format has it.
      if (options) continue;
      auto read = read_options(content.substr(content.find('#') + 1), number);
      if (const auto* why = std::get_if<std::string>(&read)) return *why;
      options = std::get<Options>(read);
      continue;
    }
    if (words[0][0] == '[')
      return line_said(number, "a keyword of Touchstone version 2; save the sweep as version 1 (.s1p)");
    if (!options) return not_touchstone(content, number);
    if (width != 0 && words.size() != width)
      return line_said(number, joined({std::to_string(words.size()), " numbers, where the lines before have ",
                                       std::to_string(width)}));
    auto read = read_data(content, number, *options);
    if (const auto* why = std::get_if<std::string>(&read)) return *why;
    const MeasuredPoint point = std::get<MeasuredPoint>(read);
    if (!points.empty() && !(point.mhz > points.back().mhz))
      return line_said(number, joined({mhz_text(point.mhz), " does not lie above the ", mhz_text(points.back().mhz),
                                       " of line ", std::to_string(previous_line),
                                       ": a sweep's frequencies increase"}));
    width = words.size();
    previous_line = number;
    points.push_back(point);
  }
  if (!options) return "no option line such as '# MHz S RI R 50': not a Touchstone file";
  if (points.size() < 3)
    return joined({"the file has ", std::to_string(points.size()), points.size() == 1 ? " point" : " points",
                   "; a sweep needs at least 3"});
  return points;
}

namespace {

std::string percent_text(double percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", percent);
  return text;
}

// Steps that differ by more than this are not the equal steps the parabola
// assumes; the hertz a file rounds its frequencies to are far less.
constexpr double uneven_steps = 0.01;

}  // namespace

std::vector<SwrPoint> swr50_sweep(std::span<const MeasuredPoint> sweep) {
  std::vector<SwrPoint> points;
  points.reserve(sweep.size());
  for (const MeasuredPoint& point : sweep) points.push_back({point.mhz, point.swr50});
  return points;
}

std::variant<Minimum, std::string> measured_minimum(std::span<const MeasuredPoint> sweep, double target_mhz) {
  if (sweep.size() < 3) return "a sweep needs at least 3 points";
  const auto points = swr50_sweep(sweep);
  const Minimum minimum = locate_minimum(points);
  const MeasuredPoint& least = sweep[minimum.lowest];
  const double off = std::abs(least.mhz / target_mhz - 1) * 100;
  if (!(off <= 20))
    return joined({"the SWR is least at ", mhz_text(least.mhz), ", ", percent_text(off), " from the beam's ",
                   mhz_text(target_mhz), ": not a sweep of this beam"});
  if (minimum.at_edge)
    return minimum.lowest == 0
               ? joined({"the SWR is least at the first point of the sweep, ", mhz_text(least.mhz),
                         ", and may fall further below it: measure wider, from lower down"})
               : joined({"the SWR is least at the last point of the sweep, ", mhz_text(least.mhz),
                         ", and may fall further above it: measure wider, further up"});
  const double below = least.mhz - sweep[minimum.lowest - 1].mhz;
  const double above = sweep[minimum.lowest + 1].mhz - least.mhz;
  if (std::abs(above / below - 1) > uneven_steps)
    return joined({"the steps around the least SWR, at ", mhz_text(least.mhz), ", are uneven (", mhz_text(below),
                   " and ", mhz_text(above), "): measure with equal steps"});
  if (!std::isfinite(minimum.mhz) || !std::isfinite(minimum.swr))
    return joined({"a point beside the least SWR, at ", mhz_text(least.mhz),
                   ", reflects all the power: not a sweep of a beam"});
  return minimum;
}

std::optional<Span> measured_span(std::span<const MeasuredPoint> sweep, std::size_t lowest) {
  return span_below(swr50_sweep(sweep), lowest, 2);
}

std::string touchstone_s1p(std::span<const MeasuredPoint> points) {
  std::string text = "! S11 of the beam's feed on a 50-ohm line, from its impedance\n# MHz S RI R 50\n";
  for (const MeasuredPoint& point : points) {
    const Complex impedance{point.r, point.x};
    const Complex gamma = std::isinf(point.r) ? Complex{1, 0} : (impedance - line_ohms) / (impedance + line_ohms);
    char line[96];
    std::snprintf(line, sizeof line, "%.10g %.9g %.9g\n", point.mhz, gamma.real(), gamma.imag());
    text += line;
  }
  return text;
}

}  // namespace quentravolis::simulation
