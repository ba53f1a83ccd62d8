#include "simulation/case.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "number_text/display.h"
#include "simulation/nec_output.h"
#include "simulation/choices.h"
#include "simulation/json.h"
#include "simulation/printf.h"

namespace quentravolis::simulation {
namespace {

// Both SWRs are reported at the feed, but the minimum, the span and the searches go by the 50 ohm
// one alone (see against_50).
constexpr double main_line_ohms = 50;
constexpr double other_line_ohms = 70;
constexpr double swr_limit = 2;
// The fine window: 5 points 0.1 % apart, on the grid of the design
// frequency, so that its points are the study's own.
constexpr double fine_step_percent = 0.1;
constexpr int fine_count = 5;
// A window whose edge holds the least moves there, so many times before the
// search sweeps wide.
constexpr int most_moves = 4;
// 41 points 0.5 % apart reach from -10 % to +10 %, both ends included, relative to the design
// frequency of the beam being searched.
constexpr double wide_from_percent = -10;
constexpr double wide_step_percent = 0.5;
constexpr int wide_count = 41;
// F': the secant stops within 0.03 % of the target, and F' is offered
// when its minimum lies within 0.1 %, after six designs at most.
constexpr double centred = 0.0003;
// Looser than centred on purpose: a secant that runs out of trials may still offer its last
// design. For a target of 14.2 MHz it stops within about 0.004 MHz and is accepted within about
// 0.014 MHz.
constexpr double near_enough = 0.001;
constexpr int most_trials = 6;
// In free space a frequency costs nec2c some 4 ms: 17 a deck cut the study's
// sweep of 201 into 12 decks, one for each engine the page may have, and
// keep the engines from making a module instance for every few frequencies
// (each holds its own memory until it is collected).
constexpr int free_space_per_deck = 17;

// Offset of a frequency from the design frequency, as the decks take it: 14.14 MHz against a
// design of 14 MHz gives 1.
double percent_of(double mhz, double design) { return (mhz / design - 1) * 100; }

// The point of the 0.1 % grid nearest `percent`.
double on_grid(double percent) { return std::round(percent / fine_step_percent) * fine_step_percent; }

// A frequency of six significant digits, as a person would type it.
std::string six_digits(double mhz) { return format("%.6g", mhz); }

// The reason given for a failed deck. Trailing line ends and blanks are trimmed first, so an
// output of only those adds nothing after the status.
std::string nec2c_failed(int status, std::string_view standard_error) {
  std::string why = format("nec2c stopped (status %d)", status);
  std::string_view said = standard_error;
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ')) said.remove_suffix(1);
  if (!said.empty()) why += ": " + std::string(said);
  return why;
}

}  // namespace

// How far the case has got: what the batch it hands out is for. Everything
// that moves a case on is here, in the manner of h11's `_state.py`: the
// stages, the events, and the one table of which event moves which stage to
// which. A refusal (a deck failed or unanswered, nec2c's output unreadable,
// decks that cannot be made) ends the case from any stage, unmodelled.
enum class Case::Stage {
  sweeping,              // the pattern and the sweep at the design frequency
  searching,             // a window (or the wide sweep) for the design's SWR minimum
  gaining,               // the gain forward and back at the minimum
  gaining_and_centring,  // that, and a design tried for F'
  centring,              // a design tried for F'
  done,                  // the result holds every figure
  unmodelled,            // the result says why there is none
};

// What reading a batch, or making the next, found.
enum class Case::Event {
  window_needed,   // the design's minimum needs another window, or the wide sweep
  minimum_found,   // the design's minimum is known
  trial_needed,    // F' needs a sweep: of a new design, or another window of the one tried
  gain_read,       // the gain forward and back at the minimum is known
  centring_ended,  // F' is found, or given up
};

std::optional<Case::Stage> Case::after(Stage from, Event event) {
  struct Transition {
    Stage from;
    Event event;
    Stage to;
  };
  static constexpr Transition table[] = {
      {Stage::sweeping, Event::window_needed, Stage::searching},
      {Stage::sweeping, Event::minimum_found, Stage::gaining},
      {Stage::searching, Event::window_needed, Stage::searching},
      {Stage::searching, Event::minimum_found, Stage::gaining},
      {Stage::gaining, Event::trial_needed, Stage::gaining_and_centring},
      {Stage::gaining, Event::gain_read, Stage::done},
      {Stage::gaining_and_centring, Event::gain_read, Stage::centring},
      {Stage::gaining_and_centring, Event::centring_ended, Stage::gaining},
      {Stage::centring, Event::trial_needed, Stage::centring},
      {Stage::centring, Event::centring_ended, Stage::done},
  };
  for (const Transition& row : table)
    if (row.from == from && row.event == event) return row.to;
  return std::nullopt;
}

// An event that the stage cannot take would be the case's own fault; it
// ends the case rather than going on from a stage that does not hold.
void Case::move(Event event) {
  if (finished()) return;
  const auto to = after(stage_, event);
  if (!to)
    return stop(format("the simulation lost its way (event %d in stage %d)", static_cast<int>(event),
                       static_cast<int>(stage_)));
  stage_ = *to;
  if (stage_ == Stage::done) result_.done = true;
}

void Case::stop(std::string reason) {
  stage_ = Stage::unmodelled;
  result_.done = false;
  result_.reason = std::move(reason);
  clear_batch();
}

void Case::clear_batch() {
  batch_.clear();
  parts_.clear();
  asked_.clear();
  runs_.clear();
}

bool Case::finished() const { return stage_ == Stage::done || stage_ == Stage::unmodelled; }

bool Case::trying() const { return stage_ == Stage::gaining_and_centring || stage_ == Stage::centring; }

Case::Case(const Beam& beam, const CaseOptions& options)
    : stage_(Stage::sweeping), beam_(beam), options_(options) {
  result_.design_mhz = beam.design_mhz;
  result_.target_mhz = options.target_mhz.value_or(beam.design_mhz);
  result_.figures_mhz = figures_at_target() ? result_.target_mhz : beam.design_mhz;
  if (!options.centre || !beam.figures) result_.centre_reason = "not asked for";
  if (beam.figures) result_.shown_mhz = std::string(show_number(beam.figures->frequency).view());
  auto why = ask_hemisphere();
  if (!why) why = ask_design_sweep();
  if (why) {
    stop(*why);
    return;
  }
}

// beam_of yields either a beam or the reason there is none. In the second case the result is a
// finished case that carries the reason and the design frequency.
Case Case::of_figures(const Outcome<Dimensions>& figures, const CaseOptions& options) {
  auto beam = beam_of(figures);
  if (auto* made = std::get_if<Beam>(&beam)) return Case(*made, options);
  return Case(std::get<std::string>(beam), static_cast<double>(figures.value.frequency), options);
}

// A case that ends before its first deck.
Case::Case(std::string reason, double design_mhz, const CaseOptions& options)
    : stage_(Stage::unmodelled), options_(options) {
  result_.design_mhz = design_mhz;
  stop(std::move(reason));
}

DeckOptions deck_options_of(const CaseOptions& options) {
  DeckOptions deck_options;
  deck_options.segments = options.segments;
  deck_options.diameter_mm = options.diameter_mm;
  deck_options.wire = options.wire;
  deck_options.ground = options.ground;
  deck_options.height_m = options.height_m;
  deck_options.height_wavelengths = options.height_wavelengths;
  return deck_options;
}

DeckOptions Case::base_options() const { return deck_options_of(options_); }

// A beam designed for another frequency than its target (F′) is for the
// target: its feed and patterns are asked there. Nearer than a millionth
// the two are one frequency, which keeps a typed design's deck its own.
bool Case::figures_at_target() const {
  constexpr double same_frequency = 1e-6;
  return std::abs(result_.target_mhz / beam_.design_mhz - 1) > same_frequency;
}

DeckOptions Case::figures_options() const {
  DeckOptions options = base_options();
  options.from_percent = figures_at_target() ? percent_of(result_.target_mhz, beam_.design_mhz) : 0;
  return options;
}

std::vector<std::string> warm_up_decks() {
  const Beam beam = std::get<Beam>(beam_of(compute_dimensions(14.2f)));
  DeckOptions sweep;
  sweep.segments = 9;
  sweep.count = 3;
  sweep.step_percent = 1;
  DeckOptions pattern = sweep;
  pattern.count = 1;
  pattern.pattern = DeckOptions::Pattern::hemisphere;
  pattern.thetas = 2;
  std::vector<std::string> decks;
  for (const DeckOptions& options : {sweep, pattern})
    decks.push_back(deck(beam, std::get<Geometry>(model(beam, options)), options));
  return decks;
}

namespace {

// The deck that asks nec2c for the feed alone at a deck's one frequency:
// two decks with the same one solve the same wires over the same ground at
// the same frequency, and nec2c prints the same feed for both.
std::string feed_deck(const Beam& beam, const Geometry& geometry, DeckOptions options) {
  options.pattern = DeckOptions::Pattern::none;
  options.step_percent = 0;
  options.elevation_degrees = 0;
  options.first_theta = 0;
  options.thetas = 91;
  return deck(beam, geometry, options);
}

}  // namespace

// The one way a deck joins a batch: modelled, written, counted. A part is
// added whole or not at all, so that a design given up for F' leaves no
// deck of it behind; `frequencies` is how many the part adds to the case's
// count (a pattern at the design frequency adds none the first has not).
// A deck of one frequency that asks for no pattern is not run when its feed
// is in hand: solved in an earlier batch, or asked by a deck of this batch
// (the sweep's point at the design frequency is the cut's).
std::optional<std::string> Case::add_part(Purpose purpose, const Beam& beam, const std::vector<DeckOptions>& decks,
                                          int frequencies) {
  std::vector<Asked> written;
  for (const DeckOptions& options : decks) {
    const auto modelled = model(beam, options);
    if (const auto* why = std::get_if<std::string>(&modelled)) return *why;
    const Geometry& geometry = std::get<Geometry>(modelled);
    Asked one{deck(beam, geometry, options), {}, options.pattern == DeckOptions::Pattern::none, {}, {}};
    if (options.count == 1) one.feed = feed_deck(beam, geometry, options);
    written.push_back(std::move(one));
  }
  parts_.push_back({purpose, asked_.size(), written.size()});
  int run = 0;
  for (Asked& one : written) {
    if (one.feed_only && !one.feed.empty()) {
      if (const auto solved = feeds_.find(one.feed); solved != feeds_.end())
        one.answer = solved->second;
      else
        for (std::size_t at = 0; at < asked_.size() && !one.same_as; ++at)
          if (asked_[at].feed == one.feed && !asked_[at].same_as && !asked_[at].answer) one.same_as = at;
    }
    if (!one.answer && !one.same_as) {
      runs_.push_back(asked_.size());
      batch_.push_back(one.text);
      ++run;
    } else if (frequencies > 0) {
      --frequencies;
    }
    asked_.push_back(std::move(one));
  }
  result_.decks += run;
  result_.frequencies += frequencies;
  return std::nullopt;
}

// The hemisphere at the design frequency, cut into bands of theta. Over
// ground only the elevation cut toward the director and away is asked for
// first: the take-off angle is the strongest toward the director, and the
// azimuth cut at it follows (ask_azimuth). A hemisphere would cost nec2c
// eight decks of the ground's reflections, and the core the reading of 4 MB.
std::optional<std::string> Case::ask_hemisphere() {
  DeckOptions hemisphere = figures_options();
  const bool ground = options_.ground != Ground::free;
  hemisphere.pattern = ground ? DeckOptions::Pattern::elevation_cut : DeckOptions::Pattern::hemisphere;
  const int per_deck = ground || options_.thetas_per_deck <= 0 ? 91 : options_.thetas_per_deck;
  std::vector<DeckOptions> bands;
  for (int first = 0; first <= 90; first += per_deck) {
    hemisphere.first_theta = first;
    hemisphere.thetas = std::min(per_deck, 91 - first);
    bands.push_back(hemisphere);
  }
  return add_part(Purpose::hemisphere, beam_, bands, 1);
}

// The gain all round at the take-off angle, at the design frequency.
std::optional<std::string> Case::ask_azimuth() {
  DeckOptions around = figures_options();
  around.pattern = DeckOptions::Pattern::hemisphere;
  around.first_theta = static_cast<int>(std::lround(90 - result_.elevation_deg));
  around.thetas = 1;
  return add_part(Purpose::azimuth, beam_, {around}, 0);
}

// A positive setting is used as given and a negative one puts the whole sweep in one deck. Zero
// leaves the choice to the ground: 17 in free space, one over ground.
int Case::frequencies_per_deck(int count) const {
  if (options_.frequencies_per_deck > 0) return options_.frequencies_per_deck;
  if (options_.frequencies_per_deck < 0) return count;
  return options_.ground == Ground::free ? free_space_per_deck : 1;
}

// The decks of points [first, end) of a sweep, cut into decks of at most
// frequencies_per_deck, as the whole sweep is cut. The whole sweep is
// modelled first, so that its highest frequency is checked.
std::variant<std::vector<DeckOptions>, std::string> Case::sweep_pieces(const Beam& beam, double from, double step,
                                                                       int count, int first, int end) const {
  DeckOptions sweep = base_options();
  sweep.step_percent = step;
  sweep.from_percent = from;
  sweep.count = count;
  const auto whole = model(beam, sweep);
  if (const auto* why = std::get_if<std::string>(&whole)) return *why;
  const int per_deck = frequencies_per_deck(count);
  std::vector<DeckOptions> pieces;
  for (int at = first; at < end; at += per_deck) {
    sweep.from_percent = from + step * at;
    sweep.count = std::min(per_deck, end - at);
    pieces.push_back(sweep);
  }
  return pieces;
}

std::optional<std::string> Case::ask_sweep(Purpose purpose, const Beam& beam, double from, double step, int count) {
  auto pieces = sweep_pieces(beam, from, step, count, 0, count);
  if (const auto* why = std::get_if<std::string>(&pieces)) return *why;
  return add_part(purpose, beam, std::get<std::vector<DeckOptions>>(pieces), count);
}

namespace {

// Over ground the first batch is the cut and the sweep, a deck a point,
// and the next the azimuth cut and the first window, 6 decks, which would
// leave half of 12 engines idle. So the sweep's outermost points, the
// farthest from its minimum, ride with the window: the first batch is then
// 34 decks, 3 rounds of 12 engines rather than 4, and the second 12. The
// window is asked from the sweep without them; should they hold its least
// after all, the search starts again from the whole sweep, as it would
// have.
constexpr int ends_below = 4, ends_above = 3;

}  // namespace

bool Case::ends_later() const {
  return options_.sweep_ends_later && frequencies_per_deck(options_.sweep_count) == 1 &&
         options_.sweep_step_percent > fine_step_percent &&
         options_.sweep_count > 3 * (ends_below + ends_above);
}

std::optional<std::string> Case::ask_design_sweep() {
  const int count = options_.sweep_count;
  if (!ends_later())
    return ask_sweep(Purpose::sweep, beam_, options_.sweep_from_percent, options_.sweep_step_percent, count);
  auto inner = sweep_pieces(beam_, options_.sweep_from_percent, options_.sweep_step_percent, count, ends_below,
                            count - ends_above);
  if (const auto* why = std::get_if<std::string>(&inner)) return *why;
  return add_part(Purpose::sweep, beam_, std::get<std::vector<DeckOptions>>(inner), count - ends_below - ends_above);
}

std::optional<std::string> Case::ask_sweep_ends() {
  const int count = options_.sweep_count;
  const double from = options_.sweep_from_percent, step = options_.sweep_step_percent;
  auto below = sweep_pieces(beam_, from, step, count, 0, ends_below);
  if (const auto* why = std::get_if<std::string>(&below)) return *why;
  auto above = sweep_pieces(beam_, from, step, count, count - ends_above, count);
  if (const auto* why = std::get_if<std::string>(&above)) return *why;
  std::vector<DeckOptions> ends = std::move(std::get<std::vector<DeckOptions>>(below));
  for (const DeckOptions& piece : std::get<std::vector<DeckOptions>>(above)) ends.push_back(piece);
  return add_part(Purpose::sweep_ends, beam_, ends, ends_below + ends_above);
}

std::optional<std::string> Case::ask_search(Purpose purpose, const Search& search) {
  if (search.wide) return ask_sweep(purpose, search.beam, wide_from_percent, wide_step_percent, wide_count);
  const double half = (fine_count - 1) / 2 * fine_step_percent;
  return ask_sweep(purpose, search.beam, search.centre_percent - half, fine_step_percent, fine_count);
}

// The gain toward the director and away at the minimum, at the elevation
// of the main lobe.
std::optional<std::string> Case::ask_forward_back() {
  DeckOptions ends = base_options();
  ends.from_percent = percent_of(result_.minimum_mhz, beam_.design_mhz);
  ends.pattern = DeckOptions::Pattern::forward_back;
  ends.elevation_degrees = result_.elevation_deg;
  return add_part(Purpose::forward_back, beam_, {ends}, 1);
}

// The batch the stage waits for, all of it at once. Over ground the first
// batch finds the take-off angle, and the azimuth cut at it rides with the
// second. F' is given up, not the case, when its design cannot be modelled.
void Case::ask(Stage was) {
  clear_batch();
  std::optional<std::string> why;
  if (was == Stage::sweeping && ends_later()) why = ask_sweep_ends();
  if (!why && stage_ == Stage::searching) why = ask_search(Purpose::search, design_search_);
  if (!why && was == Stage::sweeping && options_.ground != Ground::free) why = ask_azimuth();
  if (!why && (stage_ == Stage::gaining || stage_ == Stage::gaining_and_centring)) why = ask_forward_back();
  if (why) return stop(*why);
  if (trying())
    if (const auto why_not = ask_search(Purpose::trial, centring_.search))
      give_up_centring(unsimulated(*why_not));
}

bool Case::give(std::size_t at, std::string output) { return take(at, false, output); }

bool Case::fail(std::size_t at, int status, std::string_view standard_error) {
  return take(at, true, nec2c_failed(status, standard_error));
}

// An answer for a deck the batch has not, or a second for one, means its
// caller has lost track of the batch, and then no figure from it can be
// trusted.
bool Case::take(std::size_t at, bool failed, std::string_view text) {
  if (finished()) return false;
  if (at >= batch_.size()) {
    stop(format("an answer came for deck %zu, which is not in the batch of %zu (counted from 0)", at, batch_.size()));
    return false;
  }
  std::optional<Answer>& held = asked_[runs_[at]].answer;
  if (held) {
    stop(format("deck %zu of the batch was answered twice", at));
    return false;
  }
  if (failed) held = Answer{true, std::string(text), {}};
  else held = Answer{false, {}, read_nec_output(text)};
  return true;
}

void Case::next() {
  if (finished()) return;
  const Stage was = stage_;
  share_answers();
  check_answers();
  keep_feeds();
  read_batch();
  if (finished()) return clear_batch();
  ask(was);
}

// A deck that asks for a feed another deck of the batch solves takes that
// deck's answer, its failure too.
void Case::share_answers() {
  for (Asked& one : asked_)
    if (one.same_as) one.answer = asked_[*one.same_as].answer;
}

void Case::keep_feeds() {
  if (finished()) return;
  for (const Asked& one : asked_)
    if (one.feed_only && !one.feed.empty() && !one.answer->failed) feeds_.try_emplace(one.feed, *one.answer);
}

// A deck of the design's own that failed ends the case, whatever the rest
// of the batch would say, so a caller may stop running it there. Else every
// deck must be answered; a design tried for F' that failed ends only F'.
void Case::check_answers() {
  if (auto failed = first_failure(false)) return stop(std::move(*failed));
  for (std::size_t at = 0; at < runs_.size(); ++at)
    if (!asked_[runs_[at]].answer)
      return stop(format("deck %zu of the batch of %zu (counted from 0) has no answer", at, runs_.size()));
  if (auto failed = first_failure(true)) give_up_centring(unsimulated(*failed));
}

std::optional<std::string> Case::first_failure(bool trial) const {
  for (const Part& part : parts_)
    if ((part.purpose == Purpose::trial) == trial)
      for (std::size_t at = part.first; at < part.first + part.count; ++at)
        if (asked_[at].answer && asked_[at].answer->failed) return asked_[at].answer->why;
  return std::nullopt;
}

// Each part read moves the case on; a refusal ends the reading.
void Case::read_batch() {
  for (std::size_t index = 0; index < parts_.size() && !finished(); ++index) {
    const Part part = parts_[index];
    std::optional<std::string> why;
    switch (part.purpose) {
      case Purpose::hemisphere:
        why = read_pattern(part);
        break;
      case Purpose::azimuth:
        why = read_azimuth(part);
        break;
      case Purpose::sweep:
        read_design_sweep(part);
        break;
      case Purpose::sweep_ends:
        read_sweep_ends(part);
        break;
      case Purpose::search:
        read_window(part);
        break;
      case Purpose::forward_back:
        why = read_forward_back(part);
        if (!why) move(Event::gain_read);
        break;
      case Purpose::trial:
        if (trying()) read_trial(part);
        break;
    }
    if (why) stop(std::move(*why));
  }
}

std::variant<std::vector<FeedPoint>, std::string> Case::read_sweep(const Part& part) const {
  std::vector<FeedPoint> points;
  for (std::size_t at = part.first; at < part.first + part.count; ++at) {
    const auto asked = deck_frequencies(asked_[at].text);
    const NecOutput& read = asked_[at].answer->read;
    if (const auto* why = std::get_if<std::string>(&read)) return *why;
    const auto& frequencies = std::get<std::vector<FrequencyOutput>>(read);
    if (!asked || frequencies.size() != static_cast<std::size_t>(asked->count))
      return std::string("nec2c's output has not the frequencies the deck asks for");
    for (std::size_t point = 0; point < frequencies.size(); ++point) {
      const Impedance feed = *frequencies[point].feed;
      points.push_back({frequency_at(*asked, point), swr(feed, main_line_ohms), swr(feed, other_line_ohms),
                        feed.resistance, feed.reactance});
    }
  }
  return points;
}

namespace {

std::vector<SwrPoint> against_50(const std::vector<FeedPoint>& points) {
  std::vector<SwrPoint> line;
  line.reserve(points.size());
  for (const FeedPoint& point : points) line.push_back({point.mhz, point.swr50});
  return line;
}

}  // namespace

// The minimum, once the search has found it.
std::optional<Minimum> Case::take_search(Search& search, const std::vector<FeedPoint>& points) const {
  const Minimum minimum = locate_minimum(against_50(points));
  if (search.wide) {
    search.wide = false;
    search.centre_percent = on_grid(percent_of(minimum.mhz, search.beam.design_mhz));
    return std::nullopt;
  }
  ++search.windows;
  if (minimum.at_edge && search.windows <= most_moves) {
    search.centre_percent = on_grid(percent_of(minimum.mhz, search.beam.design_mhz));
    return std::nullopt;
  }
  if (minimum.at_edge && search.windows == most_moves + 1) {
    search.wide = true;
    return std::nullopt;
  }
  return minimum;
}

std::optional<std::string> Case::read_pattern(const Part& part) {
  FrequencyOutput design;
  for (std::size_t at = part.first; at < part.first + part.count; ++at) {
    NecOutput& read = asked_[at].answer->read;
    if (const auto* why = std::get_if<std::string>(&read)) return *why;
    FrequencyOutput& band = std::get<std::vector<FrequencyOutput>>(read).front();
    if (at == part.first) design = std::move(band);
    else design.gains.insert(design.gains.end(), band.gains.begin(), band.gains.end());
  }
  const Impedance feed = *design.feed;
  result_.feed = feed;
  result_.swr50 = swr(feed, main_line_ohms);
  result_.swr70 = swr(feed, other_line_ohms);
  // In free space the strongest direction anywhere; over ground the
  // strongest toward the director, the take-off angle.
  const auto lobe = options_.ground == Ground::free ? main_lobe(design) : strongest_toward(design, 0);
  if (!lobe) return std::string("nec2c's output has no radiation pattern");
  const auto back = gain_toward(design, lobe->theta, std::fmod(lobe->phi + 180, 360));
  if (!back) return std::string("nec2c's output has no gain opposite the main lobe");
  result_.elevation_deg = 90 - lobe->theta;
  result_.azimuth_deg = lobe->phi;
  result_.gain_dbi = lobe->total_dbi;
  result_.front_back_db = lobe->total_dbi - *back;
  if (options_.ground == Ground::free) {
    for (const Gain& gain : design.gains)
      if (gain.theta == lobe->theta) result_.azimuth.emplace_back(gain.phi, gain.total_dbi);
    return std::nullopt;
  }
  for (int degrees = 0; degrees <= 90; ++degrees) {
    const auto forward = gain_toward(design, 90 - degrees, 0);
    const auto away = gain_toward(design, 90 - degrees, 180);
    // The field vanishes at the horizon over ground, and nec2c leaves
    // the row out.
    if (forward && away) result_.elevation.push_back({static_cast<double>(degrees), *forward, *away});
  }
  return std::nullopt;
}

std::optional<std::string> Case::read_azimuth(const Part& part) {
  const NecOutput& read = asked_[part.first].answer->read;
  if (const auto* why = std::get_if<std::string>(&read)) return *why;
  for (const Gain& gain : std::get<std::vector<FrequencyOutput>>(read).front().gains)
    result_.azimuth.emplace_back(gain.phi, gain.total_dbi);
  return std::nullopt;
}

std::optional<std::string> Case::read_forward_back(const Part& part) {
  const NecOutput& read = asked_[part.first].answer->read;
  if (const auto* why = std::get_if<std::string>(&read)) return *why;
  const FrequencyOutput& there = std::get<std::vector<FrequencyOutput>>(read).front();
  const auto ends = forward_back(there);
  result_.minimum_feed = *there.feed;
  if (!ends) return std::string("nec2c's output has no gain forward and back");
  result_.minimum_gain_dbi = ends->forward_dbi;
  result_.minimum_front_back_db = ends->forward_dbi - ends->back_dbi;
  return std::nullopt;
}

// The sweep around the design frequency: its span, and its minimum when
// its steps are as fine as a window's; else a window looks for it.
void Case::read_design_sweep(const Part& part) {
  auto read = read_sweep(part);
  if (auto* why = std::get_if<std::string>(&read)) return stop(std::move(*why));
  result_.sweep = std::move(std::get<std::vector<FeedPoint>>(read));
  if (figures_at_target()) {
    // The sweep's point at the design frequency, where its grid has one
    // (to the seven digits a deck's frequency card holds).
    constexpr double on_point = 1e-6;
    for (const FeedPoint& point : result_.sweep)
      if (std::abs(point.mhz / beam_.design_mhz - 1) < on_point) result_.design_feed = point;
  }
  const auto line = against_50(result_.sweep);
  const Minimum coarse = locate_minimum(line);
  result_.span = span_below(line, coarse.lowest, swr_limit);
  if (options_.sweep_step_percent <= fine_step_percent) return found_minimum(coarse);
  design_search_ = Search{beam_, on_grid(percent_of(coarse.mhz, beam_.design_mhz)), false, 0};
  move(Event::window_needed);
}

// The sweep's ends, which came with the first window: the span is the
// whole sweep's, and so is the window the search goes on from.
void Case::read_sweep_ends(const Part& part) {
  auto read = read_sweep(part);
  if (auto* why = std::get_if<std::string>(&read)) return stop(std::move(*why));
  auto& ends = std::get<std::vector<FeedPoint>>(read);
  result_.sweep.insert(result_.sweep.end(), ends.begin(), ends.end());
  std::sort(result_.sweep.begin(), result_.sweep.end(),
            [](const FeedPoint& one, const FeedPoint& other) { return one.mhz < other.mhz; });
  const auto line = against_50(result_.sweep);
  const Minimum coarse = locate_minimum(line);
  result_.span = span_below(line, coarse.lowest, swr_limit);
  const double centre = on_grid(percent_of(coarse.mhz, beam_.design_mhz));
  if (centre == design_search_.centre_percent) return;
  design_search_ = Search{beam_, centre, false, 0};
  window_void_ = true;
}

void Case::read_window(const Part& part) {
  if (window_void_) {
    window_void_ = false;
    return move(Event::window_needed);
  }
  auto read = read_sweep(part);
  if (auto* why = std::get_if<std::string>(&read)) return stop(std::move(*why));
  if (const auto minimum = take_search(design_search_, std::get<std::vector<FeedPoint>>(read)))
    return found_minimum(*minimum);
  move(Event::window_needed);
}

void Case::read_trial(const Part& part) {
  auto read = read_sweep(part);
  if (auto* why = std::get_if<std::string>(&read)) return give_up_centring(unsimulated(*why));
  if (const auto minimum = take_search(centring_.search, std::get<std::vector<FeedPoint>>(read)))
    return step_centring(minimum->mhz);
  move(Event::trial_needed);
}

// F' is looked for once the design's own minimum is known, beside the gain
// there; only for a beam of the program's figures.
void Case::found_minimum(const Minimum& minimum) {
  result_.minimum_mhz = minimum.mhz;
  result_.minimum_swr = minimum.swr;
  result_.minimum_at_edge = minimum.at_edge;
  move(Event::minimum_found);
  if (options_.centre && beam_.figures) begin_centring();
}

void Case::begin_centring() {
  const double aim = result_.target_mhz;
  centring_ = Centring{};
  centring_.before_mhz = beam_.design_mhz;
  centring_.before_minimum = result_.minimum_mhz;
  if (auto why = try_design(six_digits(beam_.design_mhz / (result_.minimum_mhz / aim))))
    result_.centre_reason = std::move(*why);
  else
    move(Event::trial_needed);
}

// The next design tried: the program's figures for `text`, its minimum
// looked for near the target; or why there is none.
std::optional<std::string> Case::try_design(std::string text) {
  centring_.trial_text = std::move(text);
  centring_.trial_mhz = std::strtod(centring_.trial_text.c_str(), nullptr);
  const auto frequency = read_frequency(centring_.trial_text);
  if (const auto* why = std::get_if<std::string>(&frequency)) return *why;
  auto beam = beam_of(compute_dimensions(std::get<float>(frequency)));
  if (const auto* why = std::get_if<std::string>(&beam)) return unsimulated(*why);
  centring_.search = Search{std::get<Beam>(beam), 0, false, 0};
  centring_.search.centre_percent = on_grid(percent_of(result_.target_mhz, centring_.search.beam.design_mhz));
  return std::nullopt;
}

std::string Case::unsimulated(std::string_view why) const {
  return "the design for " + centring_.trial_text + " MHz cannot be simulated: " + std::string(why);
}

// A secant step from the last two designs tried, until the minimum lies
// close enough to the target, stops moving, or the designs run out.
void Case::step_centring(double minimum) {
  Centring& centring = centring_;
  const double aim = result_.target_mhz;
  ++centring.step;
  if (std::abs(minimum / aim - 1) < centred || minimum == centring.before_minimum || centring.step == most_trials) {
    if (std::abs(minimum / aim - 1) < near_enough) {
      result_.centre_text = centring.trial_text;
      result_.centre_minimum_mhz = minimum;
    } else {
      result_.centre_reason = format("the designs tried put it no nearer than %.6g MHz", minimum);
    }
    return move(Event::centring_ended);
  }
  const double next = centring.trial_mhz + (aim - minimum) * (centring.trial_mhz - centring.before_mhz) /
                                               (minimum - centring.before_minimum);
  centring.before_mhz = centring.trial_mhz;
  centring.before_minimum = minimum;
  if (auto why = try_design(six_digits(next))) return give_up_centring(std::move(*why));
  move(Event::trial_needed);
}

void Case::give_up_centring(std::string reason) {
  result_.centre_reason = std::move(reason);
  move(Event::centring_ended);
}

namespace {

// Without a span the value is null, so a reader must test for it before looking for the two ends.
void write_span(JsonWriter& json, const std::optional<Span>& span) {
  if (!span) {
    json.null();
    return;
  }
  json.object().field("low", span->low.mhz).field("high", span->high.mhz);
  json.key("low_open").boolean(span->low.beyond_sweep).key("high_open").boolean(span->high.beyond_sweep);
  json.end_object();
}

// Nearer than this the minimum's offset from the target rounds to nothing worth saying.
constexpr double on_target_percent = 0.05;

}  // namespace

bool on_target(double minimum_mhz, double target_mhz) {
  return std::abs((minimum_mhz / target_mhz - 1) * 100) < on_target_percent;
}

std::optional<std::string> against_target_words(double minimum_mhz, double target_mhz, double design_mhz) {
  const std::string target = frequency_words(target_mhz);
  if (target == frequency_words(design_mhz)) return std::nullopt;
  if (on_target(minimum_mhz, target_mhz)) return "on your " + target;
  const double off = (minimum_mhz / target_mhz - 1) * 100;
  return format("%.2f %% %s your ", std::abs(off), off > 0 ? "above" : "below") + target;
}

std::string offset_words(double minimum_mhz, double design_mhz) {
  const double offset = (minimum_mhz / design_mhz - 1) * 100;
  return (offset >= 0 ? "+" : "\u2212") + format("%.1f %%", std::abs(offset));
}

std::string to_json(const Result& result, const CaseOptions& options) {
  JsonWriter json;
  json.object();
  if (!result.done) {
    json.key("state").text("unmodelled").key("reason").text(result.reason).end_object();
    return json.written();
  }
  json.key("state").text("done").field("design_mhz", result.design_mhz).key("shown_mhz");
  if (result.shown_mhz.empty()) json.null();
  else json.text(result.shown_mhz);
  json.field("target_mhz", result.target_mhz).field("diameter_mm", options.diameter_mm);
  json.key("ground").text(name_of(options.ground));
  // Over ground the height in each unit however it was asked, and whether
  // it is so low that the figures are uncertain.
  if (const auto height = height_figures(options.ground, options.height_m, options.height_wavelengths,
                                         result.design_mhz)) {
    json.field("height_m", height->metres).field("height_ft", height->feet);
    json.field("height_wavelengths", height->wavelengths).key("height_uncertain").boolean(height->uncertain);
  } else {
    json.key("height_m").null().key("height_ft").null().key("height_wavelengths").null();
    json.key("height_uncertain").boolean(false);
  }
  json.field("figures_mhz", result.figures_mhz);
  json.key("feed").object().field("r", result.feed.resistance).field("x", result.feed.reactance);
  json.field("swr50", result.swr50).field("swr70", result.swr70).end_object();
  json.key("design_feed");
  if (result.design_feed) {
    const FeedPoint& at = *result.design_feed;
    json.object().field("r", at.resistance).field("x", at.reactance).field("swr50", at.swr50).field("swr70", at.swr70);
    json.end_object();
  } else {
    json.null();
  }
  json.key("lobe").object().field("elevation_deg", result.elevation_deg).field("azimuth_deg", result.azimuth_deg);
  json.field("gain_dbi", result.gain_dbi).field("front_back_db", result.front_back_db).end_object();
  json.key("azimuth").list();
  for (const auto& [phi, gain] : result.azimuth) json.row({phi, gain});
  json.end_list().key("elevation").list();
  for (const auto& cut : result.elevation) json.row({cut.degrees, cut.forward_dbi, cut.back_dbi});
  json.end_list().key("sweep").list();
  for (const FeedPoint& point : result.sweep)
    json.row({point.mhz, point.swr50, point.swr70, point.resistance, point.reactance});
  json.end_list().key("span");
  write_span(json, result.span);
  json.key("minimum").object().field("mhz", result.minimum_mhz).field("swr", result.minimum_swr);
  json.field("gain_dbi", result.minimum_gain_dbi).field("front_back_db", result.minimum_front_back_db);
  json.field("r", result.minimum_feed.resistance).field("x", result.minimum_feed.reactance);
  json.key("at_edge").boolean(result.minimum_at_edge);
  json.key("on_target").boolean(on_target(result.minimum_mhz, result.target_mhz)).key("against");
  if (const auto against = against_target_words(result.minimum_mhz, result.target_mhz, result.design_mhz))
    json.text(*against);
  else
    json.null();
  json.key("offset").text(offset_words(result.minimum_mhz, result.design_mhz)).end_object();
  json.key("centre").object().key("text");
  if (result.centre_text) json.text(*result.centre_text).field("minimum_mhz", result.centre_minimum_mhz);
  else json.null().key("reason").text(result.centre_reason);
  json.end_object();
  json.field("decks", result.decks).field("frequencies", result.frequencies).end_object();
  return json.written();
}

}  // namespace quentravolis::simulation
