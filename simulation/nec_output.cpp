#include "simulation/nec_output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quentravolis::simulation {
namespace {

// A line's fields, split at spaces and tabs.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> found;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = line.size();
    found.push_back(line.substr(start, end - start));
    at = end;
  }
  return found;
}

bool digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// An optional sign, digits, optionally a point and more digits, optionally
// an exponent: the numbers nec2c prints, and nothing of its words.
bool numeric(std::string_view text) {
  std::size_t at = 0;
  const auto run_of_digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > from;
  };
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  if (!run_of_digits()) return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    run_of_digits();
  }
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (!run_of_digits()) return false;
  }
  return at == text.size();
}

// The printed text's value, as strtod reads it; the caller has checked it.
double number(std::string_view text) {
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

// |E|^2 to six significant digits, the precision nec2c's field supports.
double six_digits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5e", value);
  return std::strtod(text, nullptr);
}

// The parts of one frequency's output that the reader reads.
enum class Section { other, input, pattern };

struct Reading {
  std::vector<FrequencyOutput> frequencies;
  Section section = Section::other;
  int pattern_rows = 0;
  std::optional<std::string> failure;
};

// The frequency heading: "FREQUENCY : 1.4200E+01 MHz".
void start_frequency(Reading& reading, const std::vector<std::string_view>& words) {
  double mhz = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t at = 0; at + 1 < words.size(); ++at)
    if (words[at] == ":" && numeric(words[at + 1])) {
      mhz = number(words[at + 1]);
      break;
    }
  reading.frequencies.push_back({mhz, std::nullopt, {}});
  reading.section = Section::other;
}

// The feed's row: tag, segment, then the voltage, current and impedance as
// pairs of real and imaginary parts.
bool read_feed(FrequencyOutput& now, const std::vector<std::string_view>& words) {
  if (words.size() < 11 || !digits(words[0]) || !digits(words[1]) || !numeric(words[6]) || !numeric(words[7]))
    return false;
  now.feed = Impedance{number(words[6]), number(words[7])};
  return true;
}

// A pattern row: theta, phi, the vertical, horizontal and total gain in dB,
// the polarization (three columns), then the magnitude and phase of
// E(theta) and of E(phi).
bool read_gain(FrequencyOutput& now, const std::vector<std::string_view>& words) {
  if (words.size() < 12 || !numeric(words[0]) || !numeric(words[1]) || !numeric(words[4]) || !numeric(words[8]) ||
      !numeric(words[10]))
    return false;
  const double e_theta = number(words[8]);
  const double e_phi = number(words[10]);
  now.gains.push_back({number(words[0]), number(words[1]), number(words[4]), six_digits(e_theta * e_theta + e_phi * e_phi)});
  return true;
}

void read_line(Reading& reading, std::string_view line) {
  if (line.find("ERROR") != std::string_view::npos && !reading.failure)
    reading.failure = "nec2c: " + std::string(line);
  const auto words = fields(line);
  if (line.find("FREQUENCY :") != std::string_view::npos) return start_frequency(reading, words);
  if (line.find("ANTENNA INPUT PARAMETERS") != std::string_view::npos) {
    reading.section = Section::input;
    return;
  }
  if (line.find("RADIATION PATTERNS") != std::string_view::npos) {
    reading.section = Section::pattern;
    reading.pattern_rows = 0;
    return;
  }
  // Rows before the first frequency's heading belong to no frequency.
  if (reading.frequencies.empty()) return;
  FrequencyOutput& now = reading.frequencies.back();
  if (reading.section == Section::input && read_feed(now, words)) {
    reading.section = Section::other;
  } else if (reading.section == Section::pattern) {
    if (read_gain(now, words))
      ++reading.pattern_rows;
    else if (reading.pattern_rows > 0 && words.empty())
      reading.section = Section::other;
  }
}

}  // namespace

NecOutput read_nec_output(std::string_view text) {
  Reading reading;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    read_line(reading, text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  if (reading.failure) return *reading.failure;
  if (reading.frequencies.empty()) return std::string("nec2c's output has no frequency in it");
  for (const FrequencyOutput& output : reading.frequencies) {
    if (std::isnan(output.mhz)) return std::string("nec2c's output has a frequency heading without its frequency");
    if (!output.feed) {
      char line[96];
      std::snprintf(line, sizeof line, "nec2c's output lacks a feed impedance at %.4E MHz", output.mhz);
      return std::string(line);
    }
  }
  return std::move(reading.frequencies);
}

std::optional<Frequencies> deck_frequencies(std::string_view deck) {
  while (!deck.empty()) {
    const std::size_t end = deck.find('\n');
    const auto words = fields(deck.substr(0, end));
    // FR, the kind of step, the count, two unused integers, the first and the step.
    if (words.size() >= 7 && words[0] == "FR" && digits(words[2]) && numeric(words[5]) && numeric(words[6]))
      return Frequencies{number(words[5]), number(words[6]), std::atoi(std::string(words[2]).c_str())};
    deck = end == std::string_view::npos ? std::string_view() : deck.substr(end + 1);
  }
  return std::nullopt;
}

double frequency_at(const Frequencies& asked, std::size_t point) {
  return asked.first_mhz + static_cast<double>(point) * asked.step_mhz;
}

namespace {

double off_axis(double phi) { return phi > 180 ? 360 - phi : phi; }

bool stronger(const Gain& candidate, const Gain& best) {
  if (candidate.field_squared != best.field_squared) return candidate.field_squared > best.field_squared;
  if (candidate.theta != best.theta) return candidate.theta > best.theta;
  return off_axis(candidate.phi) < off_axis(best.phi);
}

}  // namespace

std::optional<Gain> main_lobe(const FrequencyOutput& output) {
  std::optional<Gain> best;
  for (const Gain& gain : output.gains)
    if (!best || stronger(gain, *best)) best = gain;
  return best;
}

std::optional<Gain> strongest_toward(const FrequencyOutput& output, double phi) {
  std::optional<Gain> best;
  for (const Gain& gain : output.gains)
    if (gain.phi == phi && (!best || stronger(gain, *best))) best = gain;
  return best;
}

std::optional<double> gain_toward(const FrequencyOutput& output, double theta, double phi) {
  std::optional<double> found;
  for (const Gain& gain : output.gains)
    if (gain.theta == theta && gain.phi == phi) found = gain.total_dbi;
  return found;
}

std::optional<ForwardBack> forward_back(const FrequencyOutput& output) {
  std::optional<double> forward;
  std::optional<double> back;
  for (const Gain& gain : output.gains) (gain.phi == 0 ? forward : back) = gain.total_dbi;
  if (!forward || !back) return std::nullopt;
  return ForwardBack{*forward, *back};
}

}  // namespace quentravolis::simulation
