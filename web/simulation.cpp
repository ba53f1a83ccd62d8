// What the page's simulation asks of the program's module: the decks that
// study/nec_deck writes, for the typed frequency and the page's choices, and
// nec2c's output read by the study's own reader. Exported beside _start and
// figures; the page's worker runs nec2c between the two.

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "simulation/deck.h"
#include "simulation/nec_output.h"

namespace {

namespace simulation = quentravolis::simulation;

// A command's exports run its constructors before each call and its
// destructors after it, so what outlives a call is made once on the heap and
// never destroyed. given(0) is the typed frequency or the deck asked for,
// given(1) nec2c's output.
std::string& given(int slot) {
  static auto* const texts = new std::string[2];
  return texts[slot == 0 ? 0 : 1];
}
// The answered() of the last call, NUL-terminated for the page.
std::string& answered() {
  static auto* const text = new std::string;
  return *text;
}

[[gnu::format(printf, 1, 2)]] void line(const char* pattern, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, pattern);
  const int length = std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  if (length > 0) answered().append(text, static_cast<std::size_t>(length) < sizeof text ? static_cast<std::size_t>(length) : sizeof text - 1);
}

const char* failed(const std::string& why) {
  answered() = "unmodelled\t" + why + "\n";
  return answered().c_str();
}

std::optional<std::vector<simulation::FrequencyOutput>> read_output(std::string& why) {
  auto read = simulation::read_nec_output(given(1));
  if (auto* reason = std::get_if<std::string>(&read)) {
    why = *reason;
    return std::nullopt;
  }
  return std::get<std::vector<simulation::FrequencyOutput>>(std::move(read));
}

}  // namespace

// Room for `size` bytes of text number `slot`, which the page then fills.
extern "C" __attribute__((export_name("simulation_text"))) char* simulation_text(int slot, std::size_t size) {
  std::string& text = given(slot);
  text.assign(size, '\0');
  return text.data();
}

// The deck for the frequency in text 0, as `nec_deck` writes it with the same
// options (no height: free space; pattern 0 none, 1 hemisphere, 2 forward and
// back at `elevation`), or "unmodelled\tREASON" in nec_deck's words.
extern "C" __attribute__((export_name("simulation_deck"))) const char* simulation_deck(
    double height_wavelengths, double diameter_mm, double from_percent, double step_percent, int count, int pattern,
    double elevation) {
  simulation::DeckOptions options;
  options.diameter_mm = diameter_mm;
  if (height_wavelengths > 0) {
    options.ground = simulation::Ground::average;
    options.height_wavelengths = height_wavelengths;
  }
  options.from_percent = from_percent;
  options.step_percent = step_percent;
  options.count = count;
  options.pattern = pattern == 1   ? simulation::DeckOptions::Pattern::hemisphere
                    : pattern == 2 ? simulation::DeckOptions::Pattern::forward_back
                                   : simulation::DeckOptions::Pattern::none;
  options.elevation_degrees = elevation;
  const auto frequency = simulation::read_frequency(given(0));
  if (const auto* why = std::get_if<std::string>(&frequency)) return failed(*why);
  const auto figures = quentravolis::compute_dimensions(std::get<float>(frequency));
  const auto modelled = simulation::model(figures, options);
  if (const auto* why = std::get_if<std::string>(&modelled)) return failed(*why);
  answered() = simulation::deck(figures.value, std::get<simulation::Geometry>(modelled), options);
  return answered().c_str();
}

// A sweep: the deck in text 0, nec2c's output in text 1. A line
// "MHZ\tSWR50\tSWR70\tR\tX" for each frequency, then "minimum\tPOINT" (the
// least SWR against 50 ohms, from 0) and, when it is below 2,
// "span\tFROM\tTO\tOPEN_BELOW\tOPEN_ABOVE"; or "unmodelled\tREASON".
extern "C" __attribute__((export_name("simulation_sweep"))) const char* simulation_sweep() {
  std::string why;
  const auto output = read_output(why);
  if (!output) return failed(why);
  const auto asked = simulation::deck_frequencies(given(0));
  if (!asked || output->size() != static_cast<std::size_t>(asked->count))
    return failed("nec2c's output has not the frequencies the deck asks for");
  answered().clear();
  for (std::size_t at = 0; at < output->size(); ++at) {
    const simulation::Impedance feed = *(*output)[at].feed;
    line("%.17g\t%.17g\t%.17g\t%.17g\t%.17g\n", simulation::frequency_at(*asked, at), simulation::swr(feed, 50),
         simulation::swr(feed, 70), feed.resistance, feed.reactance);
  }
  const auto points = simulation::swr_sweep(*output, *asked, 50);
  const std::size_t lowest = simulation::swr_minimum(points);
  line("minimum\t%zu\n", lowest);
  if (const auto span = simulation::span_below(points, lowest, 2))
    line("span\t%.17g\t%.17g\t%d\t%d\n", span->low.mhz, span->high.mhz, span->low.beyond_sweep ? 1 : 0,
         span->high.beyond_sweep ? 1 : 0);
  return answered().c_str();
}

// The design frequency's hemisphere (nec2c's output in text 1): the feed
// "feed\tR\tX\tSWR50\tSWR70", the main lobe "lobe\tTHETA\tPHI\tGAIN\tBACK",
// BACK the gain opposite it, then "azimuth\tPHI\tGAIN" around the horizon
// at the lobe's elevation; or "unmodelled\tREASON".
extern "C" __attribute__((export_name("simulation_pattern"))) const char* simulation_pattern() {
  std::string why;
  const auto output = read_output(why);
  if (!output) return failed(why);
  const simulation::FrequencyOutput& design = output->front();
  const auto lobe = simulation::main_lobe(design);
  if (!lobe) return failed("nec2c's output has no radiation pattern");
  const auto back = simulation::gain_toward(design, lobe->theta, static_cast<double>((static_cast<int>(lobe->phi) + 180) % 360));
  if (!back) return failed("nec2c's output has no gain opposite the main lobe");
  const simulation::Impedance feed = *design.feed;
  answered().clear();
  line("feed\t%.17g\t%.17g\t%.17g\t%.17g\n", feed.resistance, feed.reactance, simulation::swr(feed, 50), simulation::swr(feed, 70));
  line("lobe\t%.17g\t%.17g\t%.17g\t%.17g\n", lobe->theta, lobe->phi, lobe->total_dbi, *back);
  for (const simulation::Gain& gain : design.gains)
    if (gain.theta == lobe->theta) line("azimuth\t%.17g\t%.17g\n", gain.phi, gain.total_dbi);
  return answered().c_str();
}

// One frequency's gain toward the director and away from it (nec2c's output
// in text 1): "forward\tGAIN\tBACK", or "unmodelled\tREASON".
extern "C" __attribute__((export_name("simulation_forward_back"))) const char* simulation_forward_back() {
  std::string why;
  const auto output = read_output(why);
  if (!output) return failed(why);
  const auto gains = simulation::forward_back(output->front());
  if (!gains) return failed("nec2c's output has no gain forward and back");
  answered().clear();
  line("forward\t%.17g\t%.17g\n", gains->forward_dbi, gains->back_dbi);
  return answered().c_str();
}
