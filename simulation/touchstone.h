// The beam's feed as an antenna analyser measured it: a Touchstone version 1
// file (.s1p, or .s2p read for its S11) read into impedances and SWR, its
// minimum and its 2:1 span; and the simulated feed written back as a .s1p.
// Text in, values out: whoever holds the file reads and writes it.
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "simulation/sweep.h"

namespace quentravolis::simulation {

// One frequency of a sweep: the impedance at the feed and its SWR on a
// 50-ohm line, whatever reference the file was measured against. Every
// figure is finite but for an open circuit's.
struct MeasuredPoint {
  double mhz;  // above 0
  double r;  // ohms; infinite for an open circuit
  double x;
  double swr50;  // infinite where all of the power comes back
  std::size_t line = 0;  // the file's line that gives it
  // Half a unit in the last digit the file prints of the frequency: how far
  // from the analyser's own frequency the file's may lie.
  double mhz_rounding = 0;
};

// A file read: its points, and what of it was valid but not read, in words
// for the page to say ("the noise parameters on lines 74 to 80"); empty when
// all of it was read. A file of the SWR alone has no impedance: its points'
// r and x are NaN then, and `read_as` says how its columns were taken
// where the file does not say it itself.
struct MeasuredFile {
  std::vector<MeasuredPoint> points;
  std::string ignored;
  bool impedance = true;
  std::string read_as;
};

// Why a file of `bytes` named `name` is not read at all: larger than any
// analyser's sweep, or empty; none when it may be read.
std::optional<std::string> touchstone_size_refusal(std::string_view name, double bytes);

// Every point of the file in its order, or the reason in plain words that
// it cannot be read, naming its line where there is one: bytes that are
// not text, a number that is none or overflows, a frequency not above 0 or
// not above the one before, a negative magnitude. A sweep has at least
// three points. Words of the file quoted in a reason are cut to 40
// characters.
std::variant<MeasuredFile, std::string> read_touchstone(std::string_view text);

// A point of a file that gives the feed's impedance in ohms, or its S11
// against `reference_ohms`; none where the impedance overflows.
std::optional<MeasuredPoint> feed_of_impedance(double mhz, double r, double x);
std::optional<MeasuredPoint> feed_of_reflection(double mhz, std::complex<double> s11, double reference_ohms);

// The SWR on 50 ohms of each point, as the core's sweep figures take it.
std::vector<SwrPoint> swr50_sweep(std::span<const MeasuredPoint> sweep);

// The least SWR of a sweep measured for a beam wanted at `target_mhz`,
// between its points as the core places a simulated one (locate_minimum),
// or why it cannot be trimmed from: a target that is no frequency; a
// minimum at either end of the sweep, which may lie beyond it; one so far
// from the target that the sweep is not of this beam; steps around it so
// uneven that the parabola through its points, which takes them as equal,
// would misplace it, beyond what the file's rounding of its frequencies
// explains; or a point beside the minimum, or beside the 2:1 span, that
// reflects all the power, where no crossing lies.
std::variant<Minimum, std::string> measured_minimum(std::span<const MeasuredPoint> sweep, double target_mhz);

// Where the SWR crosses 2 on each side of the minimum, by linear
// interpolation between points, each end flagged when the span runs off the
// sweep; none when the minimum is not below 2. Finite where
// measured_minimum took the sweep.
std::optional<Span> measured_span(std::span<const MeasuredPoint> sweep, std::size_t lowest);

// What the page says of a file's sweep: its least SWR and where, from how
// many points, the 2:1 span when there is one, and what of the file was not
// read when something was.
std::string measured_words(const Minimum& minimum, const std::optional<Span>& span, std::size_t count,
                           std::string_view ignored);
// The same of a file read, with what it lacks and how it was taken.
std::string measured_words(const Minimum& minimum, const std::optional<Span>& span, const MeasuredFile& file);

// A .s1p of the feed: "# MHz S RI R 50", then each point's frequency and
// its S11 against 50 ohms, from the impedance.
std::string touchstone_s1p(std::span<const MeasuredPoint> points);

}  // namespace quentravolis::simulation
