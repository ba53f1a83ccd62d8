#include "simulation/touchstone.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "simulation/choices.h"
#include "simulation/file_text.h"
#include "simulation/joined.h"
#include "simulation/printf.h"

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
      const auto ohms = at + 1 < words.size() ? decimal_number(words[at + 1]) : std::nullopt;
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
    if (!decimal_number(word))
      return line_said(line, joined({"a header of words (", quoted(word),
                                     "), not Touchstone: there is no option line such as '# MHz S RI R 50'"}));
  return line_said(line, "data before any option line such as '# MHz S RI R 50': not a Touchstone file");
}

// A pair of the file's numbers, the words `first` and `second`, as the
// complex value its format writes; or why it is none, on `line`.
std::variant<Complex, std::string> value_of(std::string_view first, std::string_view second, Format format,
                                            std::size_t line) {
  constexpr double radians_per_degree = 3.14159265358979323846 / 180;
  const auto a = number_on(first, line);
  if (const auto* why = std::get_if<std::string>(&a)) return *why;
  const auto b = number_on(second, line);
  if (const auto* why = std::get_if<std::string>(&b)) return *why;
  const double angle = std::get<double>(b) * radians_per_degree;
  switch (format) {
    case Format::ri:
      return Complex{std::get<double>(a), std::get<double>(b)};
    case Format::ma:
      if (std::get<double>(a) < 0)
        return line_said(line, joined({quoted(first), " is a negative magnitude: a magnitude is 0 or more"}));
      return std::polar(std::get<double>(a), angle);
    case Format::db: {
      const double magnitude = std::pow(10.0, std::get<double>(a) / 20);
      if (!std::isfinite(magnitude)) return line_said(line, overflows(first, " dB"));
      return std::polar(magnitude, angle);
    }
  }
  return Complex{};
}

double swr_of(Complex reflection) {
  const double magnitude = std::abs(reflection);
  return std::isfinite(magnitude) && magnitude < 1 ? (1 + magnitude) / (1 - magnitude) : infinite;
}

bool finite(Complex value) { return std::isfinite(value.real()) && std::isfinite(value.imag()); }

// The feed of an impedance in ohms; none where it overflows.
std::optional<MeasuredPoint> point_of_impedance(double mhz, Complex impedance) {
  if (!finite(impedance)) return std::nullopt;
  return MeasuredPoint{mhz, impedance.real(), impedance.imag(), swr_of((impedance - line_ohms) / (impedance + line_ohms))};
}

// A reflection against `ohms` becomes an impedance and then the reflection
// on a 50-ohm line; a reflection of exactly 1 is an open circuit.
std::optional<MeasuredPoint> point_of_reflection(double mhz, Complex gamma, double ohms) {
  const Complex above = ohms * (1.0 + gamma);
  const Complex below = 1.0 - gamma;
  const Complex reflection = (above - line_ohms * below) / (above + line_ohms * below);
  if (below == Complex{}) return MeasuredPoint{mhz, infinite, 0, swr_of(reflection)};
  const Complex impedance = above / below;
  if (!finite(impedance)) return std::nullopt;
  return MeasuredPoint{mhz, impedance.real(), impedance.imag(), swr_of(reflection)};
}

// The feed from port 1's parameter, with port 2 (in a .s2p) ended in the
// reference resistance. An impedance parameter is normalised to it, as
// version 1 writes it. None where the impedance overflows.
std::optional<MeasuredPoint> feed_of(double mhz, const std::vector<Complex>& values, const Options& options) {
  const double ohms = options.reference_ohms;
  if (options.parameter == Parameter::s) return point_of_reflection(mhz, values[0], ohms);
  Complex z = values[0];
  if (values.size() == 4) z -= values[1] * values[2] / (values[3] + 1.0);
  return point_of_impedance(mhz, ohms * z);
}

// One line of data: a frequency and one pair (.s1p) or four (.s2p).
std::variant<MeasuredPoint, std::string> read_data(std::string_view content, std::size_t line,
                                               const Options& options) {
  const auto words = fields(content);
  if (words.size() != 3 && words.size() != 9)
    return line_said(line, std::to_string(words.size()) +
                               " numbers, where a .s1p line has 3 (frequency and S11) and a .s2p line 9");
  const auto frequency = number_on(words[0], line);
  if (const auto* why = std::get_if<std::string>(&frequency)) return *why;
  const double mhz = std::get<double>(frequency) * options.mhz_per_unit;
  if (!std::isfinite(mhz)) return line_said(line, overflows(words[0]));
  if (!(mhz > 0)) return line_said(line, joined({mhz_text(mhz), " is not a frequency of a sweep: they lie above 0 MHz"}));
  std::vector<Complex> values;
  for (std::size_t at = 1; at + 1 < words.size(); at += 2) {
    auto value = value_of(words[at], words[at + 1], options.format, line);
    if (const auto* why = std::get_if<std::string>(&value)) return *why;
    values.push_back(std::get<Complex>(value));
  }
  auto point = feed_of(mhz, values, options);
  if (!point) return line_said(line, "the impedance of these values overflows: no measurement is so large");
  point->line = line;
  point->mhz_rounding = half_last_digit(words[0]) * options.mhz_per_unit;
  return *point;
}

// The file's lines, each without its comment.
std::vector<TextLine> lines_of(std::string_view text) {
  std::vector<TextLine> lines = text_lines(text);
  for (TextLine& line : lines) line.content = line.content.substr(0, line.content.find('!'));
  return lines;
}

// Where a run of lines lies, for a sentence: "line 74", "lines 74 to 80".
std::string lines_text(std::size_t first, std::size_t last) {
  return first == last ? joined({"line ", std::to_string(first)})
                       : joined({"lines ", std::to_string(first), " to ", std::to_string(last)});
}

// The lines a file holds that are valid but not read, for the page to say.
struct Ignored {
  std::size_t noise_first = 0, noise_last = 0;  // a two-port's noise parameters
  std::vector<std::size_t> option_lines;        // after the first, which alone counts
};

std::string ignored_text(const Ignored& ignored) {
  std::string text;
  if (ignored.noise_first != 0)
    text = joined({"the noise parameters on ", lines_text(ignored.noise_first, ignored.noise_last)});
  if (!ignored.option_lines.empty()) {
    const bool one = ignored.option_lines.size() == 1;
    std::string where;
    for (const std::size_t line : ignored.option_lines)
      where += joined({where.empty() ? "" : ", ", std::to_string(line)});
    text += joined({text.empty() ? "" : "; ", one ? "the option line on line " : "the option lines on lines ", where,
                    ", after the first"});
  }
  return text;
}

// Past this a file is no analyser's sweep (10,001 points of a .s2p are some
// 1.5 MB), and it is refused before it is read.
constexpr double largest_file_bytes = 10 * 1024 * 1024;

}  // namespace

std::optional<MeasuredPoint> feed_of_impedance(double mhz, double r, double x) {
  return point_of_impedance(mhz, {r, x});
}

std::optional<MeasuredPoint> feed_of_reflection(double mhz, std::complex<double> s11, double reference_ohms) {
  return point_of_reflection(mhz, s11, reference_ohms);
}

std::optional<std::string> touchstone_size_refusal(std::string_view name, double bytes) {
  return file_size_refusal(name, bytes, largest_file_bytes, "a Touchstone file");
}

std::variant<MeasuredFile, std::string> read_touchstone(std::string_view text) {
  if (text.find_first_not_of(" \t\f\v\r\n") == std::string_view::npos) return "the file is empty";
  if (binary(text)) return "the file holds binary bytes, not the text of a Touchstone file";
  std::optional<Options> options;
  MeasuredFile file;
  std::vector<MeasuredPoint>& points = file.points;
  Ignored ignored;
  std::size_t width = 0;
  for (const auto& [number, content] : lines_of(text)) {
    const auto words = fields(content);
    if (words.empty()) continue;
    if (words[0][0] == '#') {
      // Only the first option line counts, as the format has it.
      if (options) {
        ignored.option_lines.push_back(number);
        continue;
      }
      auto read = read_options(content.substr(content.find('#') + 1), number);
      if (const auto* why = std::get_if<std::string>(&read)) return *why;
      options = std::get<Options>(read);
      continue;
    }
    if (words[0][0] == '[')
      return line_said(number, "a keyword of Touchstone version 2; save the sweep as version 1 (.s1p)");
    if (!options) return not_touchstone(content, number);
    // Version 1.1 lets a two-port's network data be followed by its noise
    // parameters, 5 numbers a line; they say nothing of the feed.
    if (ignored.noise_first != 0 || (width == 9 && words.size() == 5)) {
      if (words.size() != 5)
        return line_said(number, joined({std::to_string(words.size()),
                                         " numbers, where the noise parameters' lines before have 5"}));
      for (const auto word : words)
        if (const auto read = number_on(word, number); std::holds_alternative<std::string>(read))
          return std::get<std::string>(read);
      if (ignored.noise_first == 0) ignored.noise_first = number;
      ignored.noise_last = number;
      continue;
    }
    if (width != 0 && words.size() != width)
      return line_said(number, joined({std::to_string(words.size()), " numbers, where the lines before have ",
                                       std::to_string(width)}));
    auto read = read_data(content, number, *options);
    if (const auto* why = std::get_if<std::string>(&read)) return *why;
    const MeasuredPoint point = std::get<MeasuredPoint>(read);
    if (!points.empty() && !(point.mhz > points.back().mhz))
      return line_said(number, joined({mhz_text(point.mhz), " does not lie above the ", mhz_text(points.back().mhz),
                                       " of line ", std::to_string(points.back().line),
                                       ": a sweep's frequencies increase"}));
    width = words.size();
    points.push_back(point);
  }
  if (!options) return "no option line such as '# MHz S RI R 50': not a Touchstone file";
  if (points.size() < 3)
    return joined({"the file has ", std::to_string(points.size()), points.size() == 1 ? " point" : " points",
                   "; a sweep needs at least 3"});
  file.ignored = ignored_text(ignored);
  return file;
}

namespace {

std::string percent_text(double percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", percent);
  return text;
}

// Steps that differ by more than this, and by more than the file's rounding
// of its frequencies explains, are not the equal steps the parabola assumes.
constexpr double uneven_steps = 0.01;

// The SWR the span is measured below.
constexpr double span_limit = 2;

std::string reflects_all(const MeasuredPoint& point, std::string_view beside) {
  return line_said(point.line, joined({mhz_text(point.mhz), ", beside the ", beside,
                                       ", reflects all the power: not a sweep of a beam"}));
}

// A point whose SWR is infinite where the figures interpolate to it: beside
// the least, where the parabola runs through it, or just outside the span,
// where its crossing of 2 would lie.
std::optional<std::string> reflecting_neighbour(std::span<const MeasuredPoint> sweep, std::size_t lowest) {
  for (const std::size_t at : {lowest - 1, lowest + 1})
    if (std::isinf(sweep[at].swr50)) return reflects_all(sweep[at], "least SWR");
  std::size_t low = lowest;
  while (low > 0 && sweep[low - 1].swr50 < span_limit) --low;
  std::size_t high = lowest;
  while (high + 1 < sweep.size() && sweep[high + 1].swr50 < span_limit) ++high;
  if (low > 0 && std::isinf(sweep[low - 1].swr50)) return reflects_all(sweep[low - 1], "2:1 span");
  if (high + 1 < sweep.size() && std::isinf(sweep[high + 1].swr50)) return reflects_all(sweep[high + 1], "2:1 span");
  return std::nullopt;
}

}  // namespace

std::vector<SwrPoint> swr50_sweep(std::span<const MeasuredPoint> sweep) {
  std::vector<SwrPoint> points;
  points.reserve(sweep.size());
  for (const MeasuredPoint& point : sweep) points.push_back({point.mhz, point.swr50});
  return points;
}

std::variant<Minimum, std::string> measured_minimum(std::span<const MeasuredPoint> sweep, double target_mhz) {
  if (sweep.size() < 3) return "a sweep needs at least 3 points";
  if (!(target_mhz > 0) || !std::isfinite(target_mhz)) return "the beam's frequency must be more than 0 MHz";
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
  const MeasuredPoint& before = sweep[minimum.lowest - 1];
  const MeasuredPoint& after = sweep[minimum.lowest + 1];
  const double below = least.mhz - before.mhz;
  const double above = after.mhz - least.mhz;
  // The difference of the two steps holds the rounding of the outer
  // frequencies once and of the middle one twice.
  const double rounding = before.mhz_rounding + 2 * least.mhz_rounding + after.mhz_rounding;
  if (std::abs(above - below) > uneven_steps * below + rounding)
    return joined({"the steps around the least SWR, at ", mhz_text(least.mhz), ", are uneven (", mhz_text(below),
                   " and ", mhz_text(above), "): measure with equal steps"});
  if (const auto why = reflecting_neighbour(sweep, minimum.lowest)) return *why;
  return minimum;
}

std::optional<Span> measured_span(std::span<const MeasuredPoint> sweep, std::size_t lowest) {
  return span_below(swr50_sweep(sweep), lowest, span_limit);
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

std::string measured_words(const Minimum& minimum, const std::optional<Span>& span, std::size_t count,
                           std::string_view ignored) {
  std::string words = joined({"Measured: the lowest SWR, ", format("%.2f", minimum.swr), ", at ",
                              format("%.4f", minimum.mhz), " MHz, from ", std::to_string(count), " points."});
  if (span) words += joined({" It is below 2 from ", format("%.4f", span->low.mhz), " to ", format("%.4f", span->high.mhz), " MHz."});
  if (!ignored.empty()) words += joined({" Ignored: ", ignored, "."});
  return words;
}

std::string measured_words(const Minimum& minimum, const std::optional<Span>& span, const MeasuredFile& file) {
  std::string words = measured_words(minimum, span, file.points.size(), file.ignored);
  if (!file.impedance) words += " The file gives the SWR alone, without the impedance.";
  if (!file.read_as.empty()) words += joined({" Read ", file.read_as, "."});
  return words;
}

}  // namespace quentravolis::simulation
