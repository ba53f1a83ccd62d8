// The program's module as the page asks it, beside _start: one buffer the
// page hands its text into (hand), and one answer, NUL-terminated JSON (or
// text where the export says), that each export leaves for it. Requests are
// read by simulation/request.h, which refuses an unknown or mistyped field
// by name; a design is read from the typed text by the program's own
// reader, as the run reads it, so that the page draws and simulates the beam
// the run printed.
//
//   hand(size)               room for the text handed in
//   design()                 {typed, allowance_m}: the run's figures and the cut list
//   case_start()             a case's request: its first step, decks or the result
//   case_give(deck, status)  nec2c's output (0) or standard error for one deck
//   case_next()              the next step, once every deck is given
//   warm_up_decks()          {decks}: what each engine runs while the page loads
//   saved_deck()             the held design's NEC-2 deck, as simulated
//   saved_s1p()              the held design's sweep as a Touchstone .s1p
//   cut_list(), trim()       {typed, allowance_m[, basis, target_text, margin_text,
//                            basis_minimum_mhz, measured_mhz, target_mhz, carried_factor]}; a cut
//                            list of {design_mhz, allowance_m} too; the trim with the beam's apparent factor
//   file_size(bytes)         whether a file of that name and size is to be read
//   measured(target_mhz)     an analyser's Touchstone or CSV file handed in, read, its points
//                            thinned for drawing
//   metres(feet)             one length in metres, as text
//   grounds()                the grounds offered, each with its constants
//   wires()                  the wires offered, each with its gauge
//   saved_name()             {typed, extension[, target_mhz, part]}: a saved file's name
//   stock()                  the metals and sheaths offered, each with its words
//   insulation()             {name[, mm, er]}: the sheath's fields, or why none
//   sweep_plan()             {ground}: the sweep a case takes over it
//   height()                 {ground, text, unit[, shown_unit, design_mhz]}: the
//                            case's height fields, or why none; in other units
//   reading()                {typed, target_mhz}: an SWR meter's lowest reading
//   allowance()              {text, unit[, shown_unit]}: the allowance typed, in metres
//   page_state()             {from, fields}: a link's or the storage's settings,
//                            each checked, and a sentence for each left out
//   kept_sweeps()            {sweeps: [{design, bytes, time_ms}]}: which the storage keeps
//   spacing()                {typed, allowance_m, measured_mhz, target_mhz,
//                            trimmed_mhz[, sweep_step_mhz]}: the word on the trimmed beam's spacing
//   unlike()                 {measured_r, measured_swr, simulated_r, simulated_swr}: the
//                            warning on a measured minimum unlike the beam's, or null
//   feedlines()              the feed lines offered, each with its figures
//   refer()                  a sweep read, taken at the rig, referred to the feed
//   shack_deck()             a saved deck with the feed line and the match chosen
//   shack()                  a simulated sweep with the feed line chosen: the figures at
//                            the rig end, the match, the Smith chart (simulation/shack.h)

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "number_text/display.h"
#include "number_text/metres.h"
#include "simulation/advice.h"
#include "simulation/analyser_csv.h"
#include "simulation/case.h"
#include "simulation/choices.h"
#include "simulation/deck_limit.h"
#include "simulation/json.h"
#include "simulation/page_state.h"
#include "simulation/request.h"
#include "simulation/shack.h"
#include "simulation/touchstone.h"
#include "simulation/yard.h"
#include "work/dimensions.h"
#include "work/fault_word.h"

namespace {

namespace simulation = quentravolis::simulation;
using quentravolis::Dimensions;
using quentravolis::Outcome;

// A command's exports run its constructors before each call and its
// destructors after it, so what outlives a call is made once on the heap and
// never destroyed.
template <typename T>
T& kept() {
  static auto* const one = new T;
  return *one;
}
// The one buffer handed in, and the one answer.
struct Buffers {
  std::string handed, answered;
};
std::string& handed() { return kept<Buffers>().handed; }

const char* answer(std::string text) {
  std::string& answered = kept<Buffers>().answered;
  answered = std::move(text);
  return answered.c_str();
}

// The case running, with its request; and the last finished design of typed
// text (a check of wires cut otherwise leaves it be), whose deck and sweep
// the page saves.
struct Running {
  std::optional<simulation::Case> one;
  simulation::CaseRequest request;
};
struct Held {
  simulation::CaseRequest request;
  simulation::Result result;
};
Running& running() { return kept<Running>(); }
std::optional<Held>& held() { return kept<std::optional<Held>>(); }

const char* refused(std::string_view reason) {
  simulation::JsonWriter json;
  return answer(json.object().key("state").text("refused").key("reason").text(reason).end_object().written());
}

// The program's figures for what one reading of the typed text came to.
Outcome<Dimensions> figures_of(const simulation::RunOutcome& run) {
  if (run.computed) return *run.computed;
  return {{run.read.value}, run.read.fault};
}
Outcome<Dimensions> figures_of(std::string_view typed) { return figures_of(simulation::run_of(typed)); }

// A design the yard can cut: none after a fault, when the run draws nothing
// either, nor for lengths of nothing or negative ones.
std::optional<Dimensions> buildable(const Outcome<Dimensions>& figures) {
  if (figures.fault || !(figures.value.halfwave > 0) || std::isinf(figures.value.frequency)) return std::nullopt;
  return figures.value;
}

void write_row(simulation::JsonWriter& json, const simulation::CutRow& row, const char* wire) {
  json.object().key("wire").text(wire).key("name").text(row.name);
  json.field("length_m", row.exact_m).field("hung_m", row.hung_m).field("cut_m", row.cut_m);
  json.key("length_text").text(simulation::feet_inches(row.exact_m) + " · " + simulation::metres_text(row.exact_m));
  json.key("cut_text").text(simulation::feet_inches(row.cut_m) + " · " + simulation::metres_text(row.cut_m));
  json.end_object();
}

// The cut list a request asks for: of the design that centres the minimum
// on the target once its text is known (basis target), else of the printed
// lengths of the typed text (or of `design_mhz` as a cut list read it); the
// margin read; and the words under it. Or why there is none.
struct Cut {
  simulation::CutList list;
  bool centring;
  std::string words;
};
std::variant<Cut, std::string> cut_of(const simulation::YardRequest& request, const Outcome<Dimensions>& printed) {
  const auto margin = simulation::read_margin(request.margin_text);
  if (const auto* why = std::get_if<std::string>(&margin)) return *why;
  if (!(request.allowance_m >= 0)) return std::string("the allowance must be 0 or more");
  const bool wanted = request.basis == simulation::YardRequest::Basis::target;
  const bool centring = wanted && request.target_text.has_value();
  const auto design = buildable(centring ? figures_of(*request.target_text) : printed);
  if (!design) return std::string(centring ? "no design centres the minimum on the target" : "no design to cut");
  simulation::CutList list = simulation::cut_list(*design, request.allowance_m, std::get<double>(margin) / 100);
  // The factor carried from a beam measured before, when the request carries one.
  if (request.carried_factor) list = simulation::carried(list, *request.carried_factor, request.allowance_m);
  const double target = request.target_mhz.value_or(list.design_mhz);
  const std::string words = simulation::cut_list_words(
      list, {target, centring, wanted && !centring, request.basis_minimum_mhz.value_or(0)});
  return Cut{list, centring, words};
}

// {"state":"done","design_mhz":..,"basis","margin_percent","words","rows":[{"wire":"leg-a",...},...]}, or refused.
void write_cut_list(simulation::JsonWriter& json, const simulation::YardRequest& request, const Outcome<Dimensions>& printed) {
  json.object();
  const auto made = cut_of(request, printed);
  if (const auto* why = std::get_if<std::string>(&made)) {
    json.key("state").text("refused").key("reason").text(*why).end_object();
    return;
  }
  const Cut& cut = std::get<Cut>(made);
  json.key("state").text("done").field("design_mhz", cut.list.design_mhz);
  json.key("basis").text(cut.centring ? "target" : "printed").field("margin_percent", cut.list.margin * 100);
  json.key("words").text(cut.words).key("rows").list();
  write_row(json, cut.list.leg_a, "leg-a");
  write_row(json, cut.list.leg_b, "leg-b");
  write_row(json, cut.list.director, "director");
  write_row(json, cut.list.spacing, "spacing");
  json.end_list();
  if (request.carried_factor)
    json.key("carried").object().field("factor", *request.carried_factor).key("words")
        .text(simulation::carried_words(*request.carried_factor)).end_object();
  json.end_object();
}

void write_figure(simulation::JsonWriter& json, const char* name, float feet) {
  json.object().key("name").text(name).key("feet").text(quentravolis::show_number(feet).view());
  json.key("metres").text(quentravolis::show_metres(feet).view()).end_object();
}

// The next step of the case running: the batch to run, or the result.
const char* step() {
  Running& now = running();
  simulation::Case& one = *now.one;
  if (one.finished()) {
    if (!now.request.beam) held() = Held{now.request, one.result()};
    return answer("{\"result\":" + simulation::to_json(one.result(), now.request.options) + "}");
  }
  simulation::JsonWriter json;
  json.object().key("decks").list();
  for (const std::string& deck : one.batch()) json.text(deck);
  // How long each deck may take an engine before the page gives it up.
  json.end_list().key("limits_ms").list();
  for (const double limit_ms : simulation::batch_time_limits_ms(one.batch())) json.number(std::round(limit_ms));
  return answer(json.end_list().end_object().written());
}

}  // namespace

// Room for `size` bytes of the next text handed in, which the page fills.
extern "C" __attribute__((export_name("hand"))) char* hand(std::size_t size) {
  handed().assign(size, '\0');
  return handed().data();
}

// What the run prints and the page draws, with the cut list and the hint
// beside the run, from one reading of the typed text:
// {"frequency":"14.2","figures":[{"name","feet","metres"},...]}, the
// frequency as the run prints it, with "undrawn", why the page draws no beam
// for them (null when it draws one), or {"fault":"Domain"},
// "cut_list" as cut_list() gives it, and "hint": {"words","meant"}, the
// words empty when there is nothing to say, "meant" null when no text is.
extern "C" __attribute__((export_name("design"))) const char* design() {
  const auto read = simulation::read_yard_request(handed());
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  const auto& request = std::get<simulation::YardRequest>(read);
  const simulation::RunOutcome run = simulation::run_of(request.typed);
  const auto figures = figures_of(run);
  const simulation::Hint hint = simulation::hint_for(request.typed, run);
  simulation::JsonWriter json;
  json.object().key("hint").object().key("words").text(hint.words).key("meant");
  if (hint.meant) json.text(*hint.meant);
  else json.null();
  json.end_object();
  if (figures.fault) {
    json.key("fault").text(quentravolis::fault_word(*figures.fault));
  } else {
    json.key("frequency").text(quentravolis::show_number(figures.value.frequency).view()).key("figures").list();
    write_figure(json, "driven", figures.value.halfwave);
    write_figure(json, "leg", figures.value.lega);
    write_figure(json, "director", figures.value.director);
    write_figure(json, "space", figures.value.space);
    json.end_list().key("undrawn");
    if (const auto reason = simulation::undrawn_reason(figures.value)) json.text(*reason);
    else json.null();
  }
  json.key("cut_list");
  write_cut_list(json, request, figures);
  return answer(json.end_object().written());
}

// A new case from the request handed in; its first step.
extern "C" __attribute__((export_name("case_start"))) const char* case_start() {
  Running& now = running();
  now.one.reset();
  auto read = simulation::read_case_request(handed());
  if (const auto* why = std::get_if<std::string>(&read)) {
    simulation::JsonWriter json;
    json.object().key("result").object().key("state").text("unmodelled").key("reason").text(*why);
    return answer(json.end_object().end_object().written());
  }
  now.request = std::move(std::get<simulation::CaseRequest>(read));
  if (now.request.beam) now.one.emplace(*now.request.beam, now.request.options);
  else now.one.emplace(simulation::Case::of_figures(figures_of(now.request.typed), now.request.options));
  return step();
}

// nec2c's output file for deck `deck` of the batch (status 0), or its
// standard error (any other status).
extern "C" __attribute__((export_name("case_give"))) void case_give(int deck, int status) {
  Running& now = running();
  if (!now.one || deck < 0 || static_cast<std::size_t>(deck) >= now.one->batch().size()) return;
  if (status == 0) now.one->give(static_cast<std::size_t>(deck), handed());
  else now.one->fail(static_cast<std::size_t>(deck), status, handed());
}

// Once every deck of the batch is given, the next step.
extern "C" __attribute__((export_name("case_next"))) const char* case_next() {
  if (!running().one) return answer("{\"result\":{\"state\":\"unmodelled\",\"reason\":\"no case was started\"}}");
  running().one->next();
  return step();
}

extern "C" __attribute__((export_name("warm_up_decks"))) const char* warm_up_decks() {
  simulation::JsonWriter json;
  json.object().key("decks").list();
  for (const std::string& deck : simulation::warm_up_decks()) json.text(deck);
  return answer(json.end_list().end_object().written());
}

// The held design's NEC-2 deck as the case simulated its sweep: the same
// wire, ground, height and frequencies, and the pattern at the design
// frequency: {"deck":"..."}, or refused.
extern "C" __attribute__((export_name("saved_deck"))) const char* saved_deck() {
  if (!held()) return refused("no design simulated to save");
  const simulation::CaseOptions& options = held()->request.options;
  simulation::DeckOptions deck_options = simulation::deck_options_of(options);
  deck_options.from_percent = options.sweep_from_percent;
  deck_options.step_percent = options.sweep_step_percent;
  deck_options.count = options.sweep_count;
  deck_options.pattern = simulation::DeckOptions::Pattern::saved;
  const auto figures = figures_of(held()->request.typed);
  const auto modelled = simulation::model(figures, deck_options);
  if (const auto* why = std::get_if<std::string>(&modelled)) return refused(*why);
  simulation::JsonWriter json;
  json.object().key("deck").text(simulation::deck(figures.value, std::get<simulation::Geometry>(modelled), deck_options));
  return answer(json.end_object().written());
}

// The held design's simulated feed over its sweep, as a Touchstone .s1p.
extern "C" __attribute__((export_name("saved_s1p"))) const char* saved_s1p() {
  if (!held() || !held()->result.done) return refused("no design simulated to save");
  std::vector<simulation::MeasuredPoint> points;
  for (const auto& point : held()->result.sweep) points.push_back({point.mhz, point.resistance, point.reactance, 0});
  simulation::JsonWriter json;
  json.object().key("s1p").text(simulation::touchstone_s1p(points));
  return answer(json.end_object().written());
}

// The cut list of the typed design, or of the design of `design_mhz` as a
// cut list gave it, with `allowance_m` at each end of a wire.
extern "C" __attribute__((export_name("cut_list"))) const char* cut_list() {
  const auto read = simulation::read_yard_request(handed());
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  const auto& request = std::get<simulation::YardRequest>(read);
  const auto figures = request.design_mhz ? quentravolis::compute_dimensions(*request.design_mhz) : figures_of(request.typed);
  simulation::JsonWriter json;
  write_cut_list(json, request, figures);
  return answer(json.written());
}

// A trim the yard asks of its typed design, cut with `allowance_m`, whose
// minimum was measured at `measured_mhz`, wanted at `target_mhz`: the
// request, the cut list and the trim; or why there is none.
namespace {

struct TrimAsked {
  simulation::YardRequest request;
  simulation::CutList cut;
  double tolerance_mhz;
  simulation::Trim trim;
};

std::variant<TrimAsked, std::string> trim_asked(std::string_view text) {
  auto read = simulation::read_yard_request(text);
  if (auto* why = std::get_if<std::string>(&read)) return std::move(*why);
  auto& request = std::get<simulation::YardRequest>(read);
  const auto printed = figures_of(request.typed);
  if (!buildable(printed)) return std::string("no design to trim");
  const double measured_mhz = request.measured_mhz.value_or(0), target_mhz = request.target_mhz.value_or(0);
  if (!(measured_mhz > 0 && target_mhz > 0)) return std::string("the measured and the wanted frequency must be more than 0 MHz");
  auto made = cut_of(request, printed);
  if (auto* why = std::get_if<std::string>(&made)) return std::move(*why);
  simulation::CutList cut = std::get<Cut>(made).list;
  const double tolerance = simulation::trim_tolerance_mhz(target_mhz, request.sweep_step_mhz);
  simulation::Trim trim = simulation::trim(cut, measured_mhz, target_mhz, tolerance);
  return TrimAsked{std::move(request), std::move(cut), tolerance, std::move(trim)};
}

}  // namespace

// The trim of the typed design, cut with `allowance_m`, whose minimum was
// measured at `measured_mhz`, wanted at `target_mhz`; with the wires as
// trimmed, for the page to simulate.
extern "C" __attribute__((export_name("trim"))) const char* trim() {
  const auto asked = trim_asked(handed());
  if (const auto* why = std::get_if<std::string>(&asked)) return refused(*why);
  const TrimAsked& of = std::get<TrimAsked>(asked);
  const auto& [request, cut, trim] = std::tie(of.request, of.cut, of.trim);
  const double measured_mhz = *request.measured_mhz;
  simulation::JsonWriter json;
  json.object().key("state").text("done").key("leave").boolean(trim.leave).field("factor", trim.factor).field("leg_cm", trim.leg_cm);
  json.field("director_cm", trim.director_cm).field("spacing_cm", trim.spacing_cm);
  json.field("redesign_mhz", trim.design_mhz).key("advice").text(trim.advice);
  json.key("checking").text(simulation::checking_words(trim)).key("wires");
  // The beam as built and trimmed, once the cut list's own simulated
  // minimum is known to model it by.
  if (request.simulated_mhz && *request.simulated_mhz > 0) {
    // Wires cut by a carried factor resonate, as modelled, that much higher.
    const double simulated_mhz = *request.simulated_mhz / request.carried_factor.value_or(1);
    const simulation::Wires wires = simulation::trimmed_beam(cut, trim, simulated_mhz, measured_mhz);
    json.object().field("leg_m", wires.leg_m).field("director_m", wires.director_m);
    json.field("spacing_m", wires.spacing_m).end_object();
    const simulation::Apparent apparent = simulation::apparent_factor(measured_mhz, simulated_mhz);
    json.key("apparent").object().field("factor", apparent.factor).key("words").text(apparent.words);
    json.key("carry").text(apparent.carry).end_object();
  } else {
    json.null();
  }
  return answer(json.end_object().written());
}

constexpr std::size_t most_drawn = 600;

// Whether a file named as the text handed in, of `bytes`, is to be read at
// all: {"state":"done"}, or refused with the reason, before it is read.
extern "C" __attribute__((export_name("file_size"))) const char* file_size(double bytes) {
  if (const auto why = simulation::analyser_file_size_refusal(handed(), bytes)) return refused(*why);
  simulation::JsonWriter json;
  return answer(json.object().key("state").text("done").end_object().written());
}

// The analyser's file handed in, Touchstone or CSV, for a beam wanted at
// `target_mhz`: its points, the minimum, the 2:1 span (there when the
// minimum is below 2), what of it is not read ("ignored", there when
// something is), "impedance" false for a file of the SWR alone (its points'
// R and X null), or why it is refused.
extern "C" __attribute__((export_name("measured"))) const char* measured(double target_mhz) {
  const auto read = simulation::read_analyser_file(handed());
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  const auto& file = std::get<simulation::MeasuredFile>(read);
  const auto& points = file.points;
  const auto minimum = simulation::measured_minimum(points, target_mhz);
  if (const auto* why = std::get_if<std::string>(&minimum)) return refused(*why);
  const simulation::Minimum& least = std::get<simulation::Minimum>(minimum);
  simulation::JsonWriter json;
  json.object().key("state").text("done");
  // The resistance beside the minimum, for the word on a sweep unlike the
  // beam's, and the step there, which the trim's tolerance is of.
  const std::size_t beside = least.lowest + 1 < points.size() ? least.lowest + 1 : least.lowest - 1;
  json.key("minimum").object().field("mhz", least.mhz).field("swr", least.swr).field("r", points[least.lowest].r);
  json.field("step_mhz", std::abs(points[beside].mhz - points[least.lowest].mhz)).end_object();
  const auto span = simulation::measured_span(points, least.lowest);
  if (span) {
    json.key("span").object().field("low", span->low.mhz).field("high", span->high.mhz);
    json.key("low_open").boolean(span->low.beyond_sweep).key("high_open").boolean(span->high.beyond_sweep);
    json.end_object();
  }
  if (!file.ignored.empty()) json.key("ignored").text(file.ignored);
  json.key("impedance").boolean(file.impedance);
  json.key("words").text(simulation::measured_words(least, span, file));
  // The points drawn: every so many, the last among them so that the curve
  // ends where the sweep does; a file may hold thousands, a plot shows some
  // 600. The minimum and the span are from all of them.
  json.field("count", static_cast<double>(points.size())).key("points").list();
  const std::size_t stride = std::max<std::size_t>(1, (points.size() + most_drawn - 1) / most_drawn);
  for (std::size_t at = 0; at < points.size(); ++at) {
    if (at % stride != 0 && at + 1 != points.size()) continue;
    json.row({points[at].mhz, points[at].r, points[at].x, points[at].swr50});
  }
  return answer(json.end_list().end_object().written());
}

// One length in metres, for the check of the conversion against exact
// rational arithmetic.
extern "C" __attribute__((export_name("metres"))) const char* metres(float feet) {
  return answer(std::string(quentravolis::show_metres(feet).view()));
}

// The grounds the panel offers, each with the constants its deck gives
// nec2c: {"grounds":[{"name":"free","label":"free space"},...]}.
extern "C" __attribute__((export_name("grounds"))) const char* grounds() {
  simulation::JsonWriter json;
  json.object().key("grounds").list();
  for (const auto& choice : simulation::ground_choices())
    json.object().key("name").text(simulation::name_of(choice.ground)).key("label").text(choice.label).end_object();
  return answer(json.end_list().end_object().written());
}

// The copper wires the panel offers, each with its nearest gauge, and the
// one a case takes unasked, chosen first:
// {"wires":[{"diameter_mm":1,"label":"1 mm (18 AWG)"},...],"chosen_mm":2}.
extern "C" __attribute__((export_name("wires"))) const char* wires() {
  simulation::JsonWriter json;
  json.object().key("wires").list();
  for (const auto& choice : simulation::wire_choices())
    json.object().field("diameter_mm", choice.diameter_mm).key("label").text(choice.label).end_object();
  return answer(json.end_list().field("chosen_mm", simulation::CaseOptions{}.diameter_mm).end_object().written());
}

// The name of a file saved, {typed, extension[, target_mhz, part]}: for the
// target once the simulation has one, else for the frequency the program
// reads in the typed text: {"name":"quentravolis-14.2-mhz.nec"}, or refused.
extern "C" __attribute__((export_name("saved_name"))) const char* saved_name() {
  auto json_read = simulation::read_json(handed());
  if (const auto* why = std::get_if<std::string>(&json_read)) return refused(*why);
  simulation::Fields fields(std::get<simulation::JsonValue>(json_read));
  const std::string typed = fields.text("typed").value_or("");
  const std::string extension = fields.text("extension").value_or("");
  std::optional<double> mhz = fields.number("target_mhz");
  const std::string part = fields.text("part").value_or("");
  if (const auto why = fields.fault()) return refused(*why);
  if (!mhz) {
    const auto figures = figures_of(typed);
    if (!figures.fault) mhz = static_cast<double>(figures.value.frequency);
  }
  const auto name = simulation::saved_name(mhz, extension, part);
  if (!name) return refused("no file is saved as " + part + "." + extension);
  simulation::JsonWriter json;
  return answer(json.object().key("name").text(*name).end_object().written());
}

// The metals and the sheaths the panel offers, each with its words:
// {"metals":[{"name":"copper","label":"copper"},...],"insulations":[...]}.
extern "C" __attribute__((export_name("stock"))) const char* stock() {
  simulation::JsonWriter json;
  json.object();
  for (const auto& [key, choices] : {std::pair{"metals", simulation::metal_choices()},
                                     std::pair{"insulations", simulation::insulation_choices()}}) {
    json.key(key).list();
    for (const auto& choice : choices) json.object().key("name").text(choice.name).key("label").text(choice.label).end_object();
    json.end_list();
  }
  return answer(json.end_object().written());
}

// The sheath chosen, {name[, mm, er]} with a custom one's figures as typed:
// {"fields":{"insulation_mm","insulation_er"}} for the case's request (0 and
// 1 when bare), or {"refused":"..."}.
extern "C" __attribute__((export_name("insulation"))) const char* insulation() {
  auto json_read = simulation::read_json(handed());
  if (const auto* why = std::get_if<std::string>(&json_read)) return refused(*why);
  simulation::Fields fields(std::get<simulation::JsonValue>(json_read));
  const std::string name = fields.text("name").value_or("bare");
  const std::string mm = fields.text("mm").value_or(""), er = fields.text("er").value_or("");
  if (const auto why = fields.fault()) return refused(*why);
  const auto read = simulation::read_insulation(name, mm, er);
  simulation::JsonWriter json;
  json.object();
  if (const auto* why = std::get_if<std::string>(&read)) return answer(json.key("refused").text(*why).end_object().written());
  const auto& sheath = std::get<simulation::Insulation>(read);
  json.key("fields").object().field("insulation_mm", sheath.thickness_mm).field("insulation_er", sheath.permittivity);
  return answer(json.end_object().end_object().written());
}

// The sweep a case over `ground` takes when its request says none:
// {"from_percent","step_percent","count"}.
extern "C" __attribute__((export_name("sweep_plan"))) const char* sweep_plan() {
  const auto read = simulation::read_height_request(handed());
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  const simulation::SweepPlan plan = simulation::sweep_plan(std::get<simulation::HeightRequest>(read).ground);
  simulation::JsonWriter json;
  json.object().field("from_percent", plan.from_percent).field("step_percent", plan.step_percent);
  return answer(json.field("count", plan.count).end_object().written());
}

// The panel's height as typed: {"fields":{"ground",("height_m" or
// "height_wavelengths")}} for the case's request, or {"refused":"..."};
// with "others", the height in the units besides the one shown, and
// "shown_text", the height in the unit shown (null where it cannot be, as
// in wavelengths before a design).
extern "C" __attribute__((export_name("height"))) const char* height() {
  const auto read = simulation::read_height_request(handed());
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  const auto& request = std::get<simulation::HeightRequest>(read);
  const auto value = simulation::read_height(request.text, request.unit);
  const double* number = std::get_if<double>(&value);
  const auto metres = number ? simulation::metres_of_height(*number, request.unit, request.design_mhz) : std::nullopt;
  const auto shown = metres ? simulation::height_in(*metres, request.shown_unit, request.design_mhz) : std::nullopt;
  simulation::JsonWriter json;
  json.object();
  if (request.ground != simulation::Ground::free && !number) {
    json.key("refused").text(std::get<std::string>(value));
  } else {
    json.key("fields").object().key("ground").text(simulation::name_of(request.ground));
    // Wavelengths go as typed: the case converts them at its own design frequency.
    if (request.ground != simulation::Ground::free) {
      if (request.unit == simulation::HeightUnit::wavelengths) json.field("height_wavelengths", *number);
      else json.field("height_m", *metres);
    }
    json.end_object();
  }
  json.key("others").text(metres ? simulation::other_units_text(*metres, request.shown_unit, request.design_mhz) : "");
  json.key("shown_text");
  if (shown) json.text(simulation::three_digits(*shown));
  else json.null();
  return answer(json.end_object().written());
}

// An SWR meter's lowest reading typed, for a beam wanted at target_mhz:
// {"state":"done","mhz","comma","words"}, or refused with the reason.
extern "C" __attribute__((export_name("reading"))) const char* reading() {
  const auto read = simulation::read_reading_request(handed());
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  const auto& request = std::get<simulation::ReadingRequest>(read);
  const auto taken = simulation::read_reading(request.typed, request.target_mhz);
  if (const auto* why = std::get_if<std::string>(&taken)) return refused(*why);
  const auto& one = std::get<simulation::Reading>(taken);
  simulation::JsonWriter json;
  json.object().key("state").text("done").field("mhz", one.mhz).key("comma").boolean(one.comma);
  return answer(json.key("words").text(one.words).end_object().written());
}

// The word on the spacing once the trimmed beam is simulated:
// {"state":"done","spacing":"stays"|"widen"|"narrow","spacing_cm","off_percent","words"},
// the trim's sentence first.
extern "C" __attribute__((export_name("spacing"))) const char* spacing() {
  const auto asked = trim_asked(handed());
  if (const auto* why = std::get_if<std::string>(&asked)) return refused(*why);
  const TrimAsked& of = std::get<TrimAsked>(asked);
  const double trimmed_mhz = of.request.trimmed_mhz.value_or(0);
  if (!(trimmed_mhz > 0)) return refused("the trimmed frequency must be more than 0 MHz");
  const simulation::SpacingVerdict verdict = simulation::spacing_verdict(of.trim, trimmed_mhz, *of.request.target_mhz, of.tolerance_mhz);
  simulation::JsonWriter json;
  json.object().key("state").text("done").key("spacing").text(simulation::name_of(verdict.change));
  json.field("spacing_cm", verdict.spacing_cm).field("off_percent", verdict.off_percent);
  return answer(json.key("words").text(verdict.words).end_object().written());
}

// The allowance for each insulator's loop as typed, in "in" or "cm":
// {"state":"done","metres","shown_text"}, shown_text in shown_unit (the
// unit's own unless asked), or refused with the reason.
extern "C" __attribute__((export_name("allowance"))) const char* allowance() {
  auto json_read = simulation::read_json(handed());
  if (const auto* why = std::get_if<std::string>(&json_read)) return refused(*why);
  simulation::Fields fields(std::get<simulation::JsonValue>(json_read));
  const std::string text = fields.text("text").value_or("");
  const std::string unit_name = fields.text("unit").value_or("in");
  const auto shown_name = fields.text("shown_unit");
  if (const auto why = fields.fault()) return refused(*why);
  const auto unit = simulation::allowance_unit_named(unit_name);
  const auto shown = simulation::allowance_unit_named(shown_name.value_or(unit_name));
  if (!unit || !shown) return refused("no unit named " + (unit ? *shown_name : unit_name));
  const auto read = simulation::read_allowance(text, *unit, *shown);
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  const auto& one = std::get<simulation::Allowance>(read);
  simulation::JsonWriter json;
  json.object().key("state").text("done").field("metres", one.metres).key("shown_text").text(one.shown_text);
  return answer(json.end_object().written());
}

// The settings a link or the page's storage gives back, each checked by
// the reader that owns it: {"values":[[key, text], ...],"notes":[...]}, in
// the order the page sets them; a setting left out has its sentence.
extern "C" __attribute__((export_name("page_state"))) const char* page_state() {
  const simulation::PageState state = simulation::read_page_state(handed());
  simulation::JsonWriter json;
  json.object().key("values").list();
  for (const auto& [key, text] : state.values) json.list().text(key).text(text).end_list();
  json.end_list().key("notes").list();
  for (const std::string& note : state.notes) json.text(note);
  return answer(json.end_list().end_object().written());
}

// Which of the stored sweeps the page's storage keeps: {"kept":[index, ...]},
// or refused when the request is not a list of them.
extern "C" __attribute__((export_name("kept_sweeps"))) const char* kept_sweeps() {
  auto read = simulation::read_json(handed());
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  const simulation::JsonValue* list = nullptr;
  if (const auto* value = std::get_if<simulation::JsonValue>(&read); value && value->kind == simulation::JsonValue::Kind::object) {
    const auto at = value->members.find("sweeps");
    if (at != value->members.end() && at->second.kind == simulation::JsonValue::Kind::list) list = &at->second;
  }
  if (!list) return refused("sweeps must be a list");
  std::vector<simulation::StoredSweep> sweeps;
  for (const simulation::JsonValue& item : list->items) {
    simulation::Fields sweep(item, "a stored sweep");
    simulation::StoredSweep stored{sweep.text("design").value_or(""), sweep.number("bytes").value_or(-1),
                                   sweep.number("time_ms").value_or(std::nan(""))};
    // One that is not as written is not kept.
    if (sweep.fault()) stored.bytes = -1;
    sweeps.push_back(stored);
  }
  simulation::JsonWriter json;
  json.object().key("kept").list();
  for (const std::size_t at : simulation::sweeps_kept(sweeps)) json.number(static_cast<double>(at));
  return answer(json.end_list().end_object().written());
}

// A measured minimum against the simulated beam's, {measured_r,
// measured_swr, simulated_r, simulated_swr}: {"warning": the sentence, or
// null when they agree}.
extern "C" __attribute__((export_name("unlike"))) const char* unlike() {
  auto json_read = simulation::read_json(handed());
  if (const auto* why = std::get_if<std::string>(&json_read)) return refused(*why);
  simulation::Fields fields(std::get<simulation::JsonValue>(json_read));
  const auto measured_r = fields.number("measured_r"), measured_swr = fields.number("measured_swr");
  const auto simulated_r = fields.number("simulated_r"), simulated_swr = fields.number("simulated_swr");
  if (const auto why = fields.fault()) return refused(*why);
  const auto warning = simulation::unlike_warning(measured_r.value_or(0), measured_swr.value_or(0), simulated_r.value_or(0),
                                                  simulated_swr.value_or(0));
  simulation::JsonWriter json;
  json.object().key("warning");
  if (warning) json.text(*warning);
  else json.null();
  return answer(json.end_object().written());
}

// The shack's side of a simulated design, as simulation/shack.h answers it.
extern "C" __attribute__((export_name("shack"))) const char* shack() {
  return answer(simulation::shack_answer(handed()));
}

// The feed lines the page offers, with their datasheet figures.
extern "C" __attribute__((export_name("feedlines"))) const char* feedlines() {
  return answer(simulation::line_choices_json());
}

// The saved deck with the feed line and the match, as simulation/shack.h makes it.
extern "C" __attribute__((export_name("shack_deck"))) const char* shack_deck() {
  return answer(simulation::deck_answer(handed()));
}

// An analyser's sweep taken at the rig, referred to the feed through the line.
extern "C" __attribute__((export_name("refer"))) const char* refer() {
  return answer(simulation::refer_answer(handed()));
}
