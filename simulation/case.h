// The whole simulation of one beam, as a protocol without I/O: the case
// says which decks it needs next, as a batch whose decks may run at once in
// any order, takes nec2c's output of each, and goes on until it holds its
// one result. Its caller owns nec2c: native processes for the study, Web
// Workers in the page, recorded outputs in a test.
//
//   Case one(beam, options);
//   while (!one.finished()) {
//     for (std::size_t at = 0; at < one.batch().size(); ++at) one.give(at, run_nec2c(one.batch()[at]));
//     one.next();
//   }
//   use(one.result());
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "simulation/deck.h"
#include "simulation/nec_output.h"
#include "simulation/sweep.h"

namespace quentravolis::simulation {

// What a case simulates and how finely, as one record.
struct CaseOptions {
  int segments = 51;
  double diameter_mm = 2;
  WireStock wire;
  Ground ground = Ground::free;
  std::optional<double> height_m;             // over ground, one of these two
  std::optional<double> height_wavelengths;
  // The sweep around the design frequency, in per cent of it.
  double sweep_from_percent = -10;
  double sweep_step_percent = 0.5;
  int sweep_count = 41;
  // A sweep is cut into decks of at most this many frequencies, and the
  // hemisphere (in free space; over ground the case asks for the elevation
  // cut and the azimuth cut at the take-off angle instead) into decks of at
  // most this many rows of theta, which may run
  // at once. The cut never depends on how many run them, so that the
  // figures do not either. 0 chooses: 17 in free space; over ground, where
  // each frequency costs nec2c some eight times more, one frequency a deck.
  int frequencies_per_deck = 0;
  int thetas_per_deck = 12;
  // Over ground, a deck a frequency, the sweep's outermost points ride with
  // the first window rather than the first batch (case.cpp says why); the
  // figures are the same either way.
  bool sweep_ends_later = true;
  // The frequency to centre the SWR minimum on, for the design frequency
  // F' that does so (the design frequency itself if none); F' is looked
  // for only for a beam of the program's own figures.
  std::optional<double> target_mhz;
  bool centre = true;
};

// The deck options of a case's beam: the wire, the ground and the height,
// the same for every deck of the case and for the deck a ham saves.
DeckOptions deck_options_of(const CaseOptions& options);

// What an engine runs while the page loads, so that a design's first decks
// find its code already compiled for speed: a beam of few segments, a sweep
// and a pattern in free space, some 10 ms of nec2c's each when cold. Not
// over ground: the Sommerfeld integrals cost a deck 70 ms whatever its
// segments, which a design submitted as the page loads would wait behind.
std::vector<std::string> warm_up_decks();

// One sweep point against both lines, with the feed.
struct FeedPoint {
  double mhz, swr50, swr70, resistance, reactance;
};

struct Result {
  bool done = false;
  std::string reason;  // why not, in plain words first
  double design_mhz = 0;
  std::string shown_mhz;  // as the program prints it, when it designed the beam
  double target_mhz = 0;
  // At `figures_mhz`: the design frequency, or the target where it is
  // another (the design of F′ is for the target, and judged there).
  double figures_mhz = 0;
  Impedance feed{0, 0};
  double swr50 = 0, swr70 = 0;
  // At the design frequency itself, from the sweep, when the figures are
  // at the target.
  std::optional<FeedPoint> design_feed;
  // The main lobe in free space; over ground the take-off angle, the
  // elevation of the strongest field toward the director.
  double elevation_deg = 0, azimuth_deg = 0;
  double gain_dbi = 0, front_back_db = 0;
  std::vector<std::pair<double, double>> azimuth;  // phi, gain, at that elevation
  struct Elevation {
    double degrees, forward_dbi, back_dbi;
  };
  std::vector<Elevation> elevation;  // 0 to 90 degrees, over ground only
  std::vector<FeedPoint> sweep;
  std::optional<Span> span;  // below 2:1 against 50 ohms
  // The SWR minimum between the points, and the gain forward and back there.
  double minimum_mhz = 0, minimum_swr = 0, minimum_gain_dbi = 0, minimum_front_back_db = 0;
  Impedance minimum_feed{0, 0};
  bool minimum_at_edge = false;
  // F': its text, which the program reads, and where its minimum lies; or why none.
  std::optional<std::string> centre_text;
  double centre_minimum_mhz = 0;
  std::string centre_reason;
  int decks = 0, frequencies = 0;  // what the case ran
};

class Case {
 public:
  Case(const Beam& beam, const CaseOptions& options);
  // The figures the program computed, or the reason there is no beam.
  static Case of_figures(const Outcome<Dimensions>& figures, const CaseOptions& options);

  bool finished() const;
  // The decks to run now; empty once finished.
  const std::vector<std::string>& batch() const { return batch_; }
  // nec2c's output file for deck `at` of the batch, or, when it failed, its
  // status and standard error. False when the case does not take it: once
  // finished, and for a deck not in the batch or already answered, which
  // ends the case unmodelled, saying so.
  bool give(std::size_t at, std::string output);
  bool fail(std::size_t at, int status, std::string_view standard_error);
  // Once every deck of the batch is answered: reads them and asks for more.
  // A deck left unanswered ends the case unmodelled, saying which.
  void next();
  const Result& result() const { return result_; }

 private:
  // How far the case has got, and what moves it on: defined with the table
  // of transitions in case.cpp.
  enum class Stage;
  enum class Event;
  // The SWR minimum of one beam, looked for in a window of 5 points 0.1 %
  // apart on the grid of its design frequency: the parabola needs the lowest
  // point and its neighbours. A window whose edge holds the least moves
  // there; after some moves the search sweeps the whole ±10 % and starts
  // again from what that finds.
  struct Search {
    Beam beam;
    double centre_percent = 0;  // the window's middle, per cent of the beam's design frequency
    bool wide = false;          // the next sweep is the wide one
    int windows = 0;            // windows swept so far
  };
  // F' by secant steps on designs of six-digit frequencies.
  struct Centring {
    double before_mhz = 0, before_minimum = 0;
    std::string trial_text;
    double trial_mhz = 0;
    int step = 0;
    Search search;
  };
  // Which decks of the batch serve which purpose.
  enum class Purpose { hemisphere, azimuth, sweep, sweep_ends, search, forward_back, trial };
  struct Part {
    Purpose purpose;
    std::size_t first, count;
  };
  // nec2c's answer for one deck: its output file read as it came, while
  // the batch's other decks still run, or why it failed.
  struct Answer {
    bool failed;
    std::string why;
    NecOutput read;
  };
  // A deck of the parts: run in the batch, or answered by a feed already in
  // hand (`same_as`, a deck of this batch; or one solved in an earlier batch).
  struct Asked {
    std::string text;
    std::string feed;  // the deck of its feed alone, for a deck of one frequency; else empty
    bool feed_only;    // it asks for the feed and no pattern
    std::optional<std::size_t> same_as;
    std::optional<Answer> answer;
  };

  Case(std::string reason, double design_mhz, const CaseOptions& options);
  static std::optional<Stage> after(Stage from, Event event);
  void move(Event event);
  void stop(std::string reason);
  void clear_batch();
  bool trying() const;
  bool take(std::size_t at, bool failed, std::string_view text);

  std::optional<std::string> add_part(Purpose purpose, const Beam& beam, const std::vector<DeckOptions>& decks,
                                      int frequencies);
  std::optional<std::string> ask_hemisphere();
  std::optional<std::string> ask_azimuth();
  std::optional<std::string> ask_sweep(Purpose purpose, const Beam& beam, double from, double step, int count);
  std::variant<std::vector<DeckOptions>, std::string> sweep_pieces(const Beam& beam, double from, double step, int count,
                                                                   int first, int end) const;
  bool ends_later() const;
  std::optional<std::string> ask_design_sweep();
  std::optional<std::string> ask_sweep_ends();
  std::optional<std::string> ask_search(Purpose purpose, const Search& search);
  std::optional<std::string> ask_forward_back();
  void ask(Stage was);
  int frequencies_per_deck(int count) const;
  DeckOptions base_options() const;
  bool figures_at_target() const;
  DeckOptions figures_options() const;

  void check_answers();
  void share_answers();
  void keep_feeds();
  std::optional<std::string> first_failure(bool trial) const;
  void read_batch();
  std::variant<std::vector<FeedPoint>, std::string> read_sweep(const Part& part) const;
  std::optional<std::string> read_pattern(const Part& part);
  std::optional<std::string> read_azimuth(const Part& part);
  std::optional<std::string> read_forward_back(const Part& part);
  void read_design_sweep(const Part& part);
  void read_sweep_ends(const Part& part);
  void read_window(const Part& part);
  void read_trial(const Part& part);
  std::optional<Minimum> take_search(Search& search, const std::vector<FeedPoint>& points) const;
  void found_minimum(const Minimum& minimum);

  void begin_centring();
  std::optional<std::string> try_design(std::string text);
  std::string unsimulated(std::string_view why) const;
  void step_centring(double minimum);
  void give_up_centring(std::string reason);

  Stage stage_;
  Beam beam_;
  CaseOptions options_;
  std::vector<std::string> batch_;
  std::vector<Part> parts_;       // over asked_
  std::vector<Asked> asked_;
  std::vector<std::size_t> runs_;  // batch_[at] is asked_[runs_[at]]
  // The output of each deck of one frequency and no pattern run so far,
  // by the deck of its feed alone: a window's point on a point swept before
  // is not solved again.
  std::map<std::string, Answer> feeds_;
  Result result_;
  Search design_search_;  // while searching
  bool window_void_ = false;  // the window of this batch was asked from a sweep without its ends
  Centring centring_;     // while trying a design for F'
};

// Whether a minimum at `minimum_mhz` is said to lie on the target itself:
// within 0.05 %, closer than the two decimals of percent the page says.
bool on_target(double minimum_mhz, double target_mhz);
// The minimum against the frequency wanted, for a design made for another
// (F′): "on your 14.2", or "0.70 % above your 14.2"; none when the design
// is for the frequency wanted itself.
std::optional<std::string> against_target_words(double minimum_mhz, double target_mhz, double design_mhz);
// The minimum against the design frequency: "+2.8 %", "−2.8 %".
std::string offset_words(double minimum_mhz, double design_mhz);

// The result as one JSON object, for the page.
std::string to_json(const Result& result, const CaseOptions& options);

}  // namespace quentravolis::simulation
