/*
 * Works out what a beam's feed looks like through a feed line, which networks would match it, and
 * what a sweep or reading taken at the rig says of the antenna. The functions that take a request
 * parse its JSON, take the fields they know, ask Fields for a fault, and then return either a
 * refusal with its reason or an object whose state is "done". Impedances travel as points of MHz,
 * R and X, carried to the rig by rig_end and back by antenna_end; SWR without phase goes back by
 * the line's loss alone. No state here outlives a call.
 */
#include "simulation/shack.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "simulation/choices.h"
#include "simulation/deck.h"
#include "simulation/feedline.h"
#include "simulation/json.h"
#include "simulation/match.h"
#include "simulation/printf.h"
#include "simulation/request.h"
#include "simulation/touchstone.h"

namespace quentravolis::simulation {

namespace {

// More points than any sweep or analyser file the page draws.
constexpr std::size_t most_points = 20000;
// Beyond this there and back, a reflection at the rig is mostly the line's.
constexpr double most_two_way_db = 10;

using Points = std::vector<FeedSample>;

// [[MHz, R, X], ...] in rising frequency, every number finite, or why not.
std::variant<Points, std::string> read_points(const JsonValue& list, const char* name) {
  Points points;
  // Checked before the loop, so that an oversized list is refused without its points being read.
  if (list.items.size() > most_points) return format("%s has more than %zu points", name, most_points);
  for (const JsonValue& item : list.items) {
    const bool three = item.kind == JsonValue::Kind::list && item.items.size() == 3;
    // `numbers` starts as the shape test and ends the loop at the first bad element, so items[0]
    // to items[2] are touched only when there are exactly three.
    bool numbers = three;
    for (std::size_t at = 0; numbers && at < 3; ++at)
      numbers = item.items[at].kind == JsonValue::Kind::number && std::isfinite(item.items[at].number);
    if (!numbers) return format("%s must hold points of three numbers: MHz, R and X", name);
    const double mhz = item.items[0].number;
    // Rising strictly: a repeated frequency is refused as well as a falling one, so 14.0 after
    // 14.0 fails. The empty test must come first, since back() on an empty vector is undefined.
    if (!(mhz > 0) || (!points.empty() && !(mhz > points.back().mhz)))
      return format("%s must rise in frequency from above 0 MHz", name);
    points.push_back({mhz, {item.items[1].number, item.items[2].number}});
  }
  if (points.empty()) return format("%s has no points", name);
  return points;
}

// A figure of the line as typed, or why it is none.
std::variant<double, std::string> typed_number(const std::optional<std::string>& text, const char* what) {
  // An absent field is read as empty text, so the caller gets one kind of answer for both, with
  // `what` naming the figure in the refusal.
  const std::string typed = text.value_or("");
  if (const auto number = plain_decimal_number(typed)) return *number;
  return format("%s \u201c%s\u201d is not a number: type one", what, quoted_words(typed).c_str());
}

// A feed line ready for use: its electrical figures and length, the name that goes into sentences,
// and whether it is balanced, which makes write_at add the SWR on the line's own impedance.
struct ChosenLine {
  Line line;
  std::string label;
  bool balanced = false;
};

// The line the request names, none for "none", or why it cannot be used.
std::variant<std::optional<ChosenLine>, std::string> read_line(Fields& fields) {
  // Every field of the line is taken here, before the early return for "none": Fields refuses what
  // is left over as unknown, so a length sent along with "none" would otherwise fail the whole
  // request. For the same reason callers run read_line before they ask for fields.fault().
  const std::string name = fields.text("line").value_or("none");
  const auto z0 = fields.text("z0"), vf = fields.text("vf"), loss_10 = fields.text("loss_10");
  const auto loss_100 = fields.text("loss_100"), length = fields.text("length");
  const std::string unit = fields.text("unit").value_or("ft");
  if (name == "none") return std::optional<ChosenLine>{};
  ChosenLine chosen;
  if (const LineChoice* choice = line_named(name)) {
    // The length is 0 only until the typed one is read below, which a listed line and a custom one
    // share.
    chosen = {{choice->type, 0}, choice->label, choice->balanced};
  } else if (name == "custom") {
    // The order of these pairs is the order in which `values` fills the line type below: Z0,
    // velocity factor, loss at 10 MHz, loss at 100 MHz. Moving one here without the other would
    // put a figure in the wrong field. The first that is not a number ends the reading, so one
    // refusal is given at a time.
    const std::pair<const std::optional<std::string>*, const char*> typed[] = {
        {&z0, "The line's Z0"}, {&vf, "The velocity factor"}, {&loss_10, "The loss at 10 MHz"},
        {&loss_100, "The loss at 100 MHz"}};
    double values[4] = {};
    for (std::size_t at = 0; at < 4; ++at) {
      const auto read = typed_number(*typed[at].first, typed[at].second);
      if (const auto* why = std::get_if<std::string>(&read)) return *why;
      values[at] = std::get<double>(read);
    }
    chosen = {{{values[0], values[1], values[2], values[3]}, 0}, "the line typed", false};
  } else {
    return "no line named " + quoted_words(name);
  }
  // Checked after the return for "none", so a unit that is neither ft nor m matters only once a
  // line is chosen.
  if (unit != "ft" && unit != "m") return "no unit named " + quoted_words(unit) + ": ft or m";
  const auto metres = typed_number(length, "The length");
  if (const auto* why = std::get_if<std::string>(&metres)) return *why;
  // Lengths are held in metres from here on: 100 ft becomes about 30.48 m, while 100 m is
  // multiplied by 1. The refusals that follow therefore judge metres whatever unit was typed.
  chosen.line.length_m = std::get<double>(metres) * (unit == "ft" ? metres_per_foot : 1);
  if (const auto why = length_refusal(chosen.line.length_m)) return *why;
  if (const auto why = line_refusal(chosen.line.type)) return *why;
  return std::optional<ChosenLine>{chosen};
}

std::string ohms_text(Impedance z) {
  // The sign is written apart from the magnitude so that it can stand before the j: a reactance of
  // -12.5 reads "− j12.5". Zero takes the plus.
  return three_digits(z.resistance) + (z.reactance < 0 ? " \u2212 j" : " + j") + three_digits(std::abs(z.reactance)) +
         "\u00a0\u03a9";
}

// Writes the value for a key the caller has already opened; shack_answer writes null in its place
// when there is no line.
void write_line(JsonWriter& json, const ChosenLine& chosen) {
  const LineType& type = chosen.line.type;
  json.object().key("label").text(chosen.label).field("z0", type.z0_ohms).field("vf", type.velocity_factor);
  json.field("loss_10", type.loss_10_db).field("loss_100", type.loss_100_db).field("length_m", chosen.line.length_m);
  json.key("balanced").boolean(chosen.balanced).end_object();
}

// The figures at the rig end at `mhz`, and the sentence that says them.
void write_at(JsonWriter& json, const ChosenLine& chosen, const RigFigures& at) {
  // Adds two members, "at" and "words", to the object the caller has open, both from the same
  // figures so that the numbers and the sentence agree.
  json.key("at").object().field("mhz", at.mhz).field("r", at.rig.resistance).field("x", at.rig.reactance);
  json.field("swr50", at.swr50).field("swr_z0", at.swr_z0).field("matched_loss_db", at.matched_loss_db);
  json.field("line_loss_db", at.total_loss_db).field("watts", at.watts_at_antenna).end_object();
  const double metres = chosen.line.length_m;
  std::string words = format("Through %s m (%s ft) of %s at %s MHz: SWR %.2f at the rig, %s", three_digits(metres).c_str(),
                             three_digits(metres / metres_per_foot).c_str(), chosen.label.c_str(),
                             frequency_words(at.mhz).c_str(), at.swr50, ohms_text(at.rig).c_str());
  // On a balanced line the SWR at 50 ohms is not the whole story, because a tuner or balun sits
  // between line and rig; the SWR on the line's own impedance is added for it.
  if (chosen.balanced)
    words += format(" (SWR %.2f on its own %s\u00a0\u03a9, where a tuner or balun sits)", at.swr_z0,
                    three_digits(chosen.line.type.z0_ohms).c_str());
  words += format("; the line loses %.2f dB (%.2f dB of it matched loss), so %.1f W of 100 W reach the antenna.",
                  at.total_loss_db, at.matched_loss_db, at.watts_at_antenna);
  json.key("words").text(words);
}

void write_smith(JsonWriter& json, const char* name, std::span<const FeedSample> points) {
  json.key(name).list();
  for (const FeedSample& point : points) {
    // The chart is drawn for 50 ohms whatever the line's own impedance, so that antenna, rig and
    // measured traces share one centre and can be compared.
    const Complex gamma = reflection(point.feed, 50);
    json.row({gamma.real(), gamma.imag()});
  }
  json.end_list();
}

void write_mark(JsonWriter& json, const char* name, double mhz, Impedance z) {
  const Complex gamma = reflection(z, 50);
  json.object().key("name").text(name).field("mhz", mhz).field("u", gamma.real()).field("v", gamma.imag()).end_object();
}

// A part's value as its three digits read back, so that the page's
// attribute and its text agree.
double shown(double value) { return plain_decimal_number(three_digits(value)).value_or(value); }

// A network's parts in words, toward the rig: "0.561 µH in series".
std::string parts_words(const Network& network) {
  std::string words;
  // Parts are named in the order the network holds them, joined by ", then ". Values are held in
  // henries and farads: 5.61e-7 H times 1e6 gives 0.561 µH, and 1e-10 F times 1e12 gives 100 pF.
  for (const Part& part : network.parts) {
    if (!words.empty()) words += ", then ";
    words += part.kind == Part::Kind::coil ? three_digits(part.value * 1e6) + " \u00b5H" : three_digits(part.value * 1e12) + " pF";
    words += part.shunt ? " across the line" : " in series";
  }
  return words;
}

void write_match(JsonWriter& json, const Points& sweep, double target_mhz) {
  // The networks are designed for the simulated feed at this one frequency; the rest of the sweep
  // serves to show how each holds up away from it.
  const Impedance feed = feed_at(sweep, target_mhz);
  json.key("match").object().field("mhz", target_mhz);
  json.key("feed").object().field("r", feed.resistance).field("x", feed.reactance).end_object();
  json.key("rows").list();
  std::vector<Network> networks = networks_for(feed, target_mhz);
  // Asked for apart from the others because its absence has to be explained: the "hairpin" text
  // after the rows is empty when there is one and gives the reason when there is none.
  const std::optional<Network> hairpin = hairpin_for(feed, target_mhz);
  if (hairpin) networks.push_back(*hairpin);
  for (const Network& network : networks) {
    // The network is fixed at its target design and then run over the sweep, giving the SWR at the
    // target, the figures off it and the curve drawn for the row.
    const Matched one = matched(network, sweep, target_mhz, feed);
    json.object().key("kind").text(name_of(network.kind)).key("parts").text(parts_words(network));
    for (const Part& part : network.parts) {
      // The member's name tells the page the part's kind and unit: l_uh for a coil, c_pf for a
      // capacitor. The value goes through shown(), so it equals the rounded one in the "parts"
      // text.
      if (part.kind == Part::Kind::coil) json.field("l_uh", shown(part.value * 1e6));
      else json.field("c_pf", shown(part.value * 1e12));
    }
    json.field("q", one.network.loaded_q).field("swr_target", one.swr_at_target);
    json.field("swr_off_5", one.swr_off_5).field("swr_off_10", one.swr_off_10);
    // Without a span the four members are left out rather than written as zeros, so a reader must
    // test for them. The open flags say that the SWR was still below 2 where the sweep ended, so
    // that edge is a bound and not a crossing.
    if (one.span) {
      json.field("below_2_from", one.span->low.mhz).field("below_2_to", one.span->high.mhz);
      json.key("low_open").boolean(one.span->low.beyond_sweep).key("high_open").boolean(one.span->high.beyond_sweep);
    }
    if (one.span_off_10)
      json.field("below_2_off_10_from", one.span_off_10->low.mhz).field("below_2_off_10_to", one.span_off_10->high.mhz);
    json.key("sweep").list();
    for (const SwrPoint& point : one.sweep) json.row({point.mhz, point.swr});
    json.end_list().end_object();
  }
  // The hairpin's row, or why there is none.
  json.end_list().key("hairpin").text(hairpin ? "" : hairpin_reason(feed, target_mhz)).end_object();
}

// A measured sweep taken at the rig end, referred to the feed; none when
// the line is too lossy at some point to see through (the reason then).
std::variant<Points, std::string> referred_to_feed(const Points& measured, const Line& line) {
  Points feed;
  for (const FeedSample& point : measured) {
    // Loss rises with frequency on a real line, so this is tested at each point and one point over
    // the limit refuses the whole sweep. At 10 dB there and back |Γ| at the rig is about 0.32 of
    // the antenna's, and undoing that enlarges a measuring error about 3.2 times. Exactly 10 dB
    // still passes.
    const double two_way = two_way_loss_db(line, point.mhz);
    if (two_way > most_two_way_db)
      return format("the line loses %.1f dB there and back at %s MHz, more than 10 dB: a sweep at the rig cannot be "
                    "referred to the antenna through it",
                    two_way, frequency_words(point.mhz).c_str());
    // The frequency is kept and only the impedance is moved, so the result is in the same rising
    // order as the sweep.
    feed.push_back({point.mhz, antenna_end(line, point.mhz, point.feed)});
  }
  return feed;
}

// An SWR-only sweep taken at the rig: [[MHz, SWR], ...] in rising
// frequency, each SWR finite and 1 or more, or why not.
std::variant<std::vector<SwrPoint>, std::string> read_swr_points(const JsonValue& list) {
  std::vector<SwrPoint> points;
  if (list.items.size() > most_points) return format("points has more than %zu points", most_points);
  for (const JsonValue& item : list.items) {
    // The && chain tests shape before contents, so items[1] is not reached in a list that is too
    // short.
    const bool numbers = item.kind == JsonValue::Kind::list && item.items.size() == 2 &&
                         item.items[0].kind == JsonValue::Kind::number && item.items[1].kind == JsonValue::Kind::number &&
                         std::isfinite(item.items[0].number) && std::isfinite(item.items[1].number);
    if (!numbers) return std::string("points of the SWR alone must each hold two numbers: MHz and the SWR");
    const double mhz = item.items[0].number, ratio = item.items[1].number;
    if (!(mhz > 0) || (!points.empty() && !(mhz > points.back().mhz)))
      return std::string("points must rise in frequency from above 0 MHz");
    // An SWR of exactly 1 is accepted: it is a perfect match, with |Γ| = 0. Below 1 there is no
    // reflection it could stand for.
    if (!(ratio >= 1)) return format("an SWR of %s at %s MHz is below 1: no SWR is", three_digits(ratio).c_str(), frequency_words(mhz).c_str());
    points.push_back({mhz, ratio});
  }
  if (points.empty()) return std::string("points has no points");
  return points;
}

// Why a reading without phase cannot be referred back through the line at
// `mhz`, none when it can: the loss alone says what the antenna sees only
// on a line matched to the rig's 50 ohms, and only as far as the line lets
// a reflection back.
std::optional<std::string> loss_alone_refusal(const ChosenLine& chosen, double mhz) {
  const Line& line = chosen.line;
  // An exact comparison: a typed Z0 of 50.5 is refused like one of 75. On a line of another
  // impedance the SWR at 50 ohms changes with position along the line, so loss alone cannot carry
  // it back.
  if (line.type.z0_ohms != 50)
    return format("an SWR without phase is referred back by the loss alone only through a 50\u00a0\u03a9 line; through %s "
                  "of %s\u00a0\u03a9 its phase is needed: load a sweep with it",
                  chosen.label.c_str(), three_digits(line.type.z0_ohms).c_str());
  const double two_way = two_way_loss_db(line, mhz);
  if (two_way > most_two_way_db)
    return format("the line loses %.1f dB there and back at %s MHz, more than 10 dB: a reading at the rig cannot be "
                  "referred to the antenna through it",
                  two_way, frequency_words(mhz).c_str());
  return std::nullopt;
}

// An SWR-only sweep at the rig referred to the feed by the line's loss: on
// a line matched to the reference, loss only scales |Γ|, so each point
// keeps its frequency; its impedance stays unknown (NaN).
std::variant<std::vector<MeasuredPoint>, std::string> swr_referred_to_feed(const std::vector<SwrPoint>& at_rig,
                                                                          const ChosenLine& chosen) {
  std::vector<MeasuredPoint> feed;
  for (const SwrPoint& point : at_rig) {
    if (const auto why = loss_alone_refusal(chosen, point.mhz)) return *why;
    // Undoing the loss enlarges |Γ|. With 6 dB there and back, an SWR of 1.5 at the rig is |Γ| =
    // 0.2, about 0.4 at the antenna, an SWR near 2.3. An SWR of 4 is |Γ| = 0.6, which would become
    // about 1.2; no passive antenna reflects more than it receives, so the sweep is refused.
    const auto at_antenna = swr_at_antenna(point.swr, two_way_loss_db(chosen.line, point.mhz));
    if (!at_antenna)
      return format("an SWR of %.2f at the rig at %s MHz is more than %s lets back from any antenna: check the line and "
                    "its length",
                    point.swr, frequency_words(point.mhz).c_str(), chosen.label.c_str());
    feed.push_back({point.mhz, std::nan(""), std::nan(""), *at_antenna});
  }
  return feed;
}

std::string refusal(std::string_view reason) {
  // The shape shared by every refusal here: the page tells it from an answer by "state" and shows
  // "reason" as it stands.
  JsonWriter json;
  return json.object().key("state").text("refused").key("reason").text(reason).end_object().written();
}

// The saved deck with the line between a short wire far off, which
// carries the source, and the feed; and the series part chosen on the feed
// segment. A part across the feed has no lumped card in NEC-2, so an
// L-network stays out, and the deck says so.
std::string deck_with(const std::string& deck, const std::optional<ChosenLine>& line, const std::optional<Network>& network,
                      double mhz) {
  std::string out, comments;
  // The feed's place, used until the EX card below tells it otherwise.
  int tag = 1, segment = 1;
  if (line) {
    const Line& chosen = line->line;
    comments += format("CM feed line: %s m of %s, Z0 %s ohms, VF %s, from wire 3 (a short wire far off, the source) to "
                       "the feed\n",
                       three_digits(chosen.length_m).c_str(), line->label.c_str(), three_digits(chosen.type.z0_ohms).c_str(),
                       three_digits(chosen.type.velocity_factor).c_str());
    comments += format("CM nec2c's TL card is lossless: its figures at the source differ from the page's by the line's "
                       "loss, %.2f dB matched at %s MHz\n",
                       matched_loss_db(chosen, mhz), frequency_words(mhz).c_str());
  }
  if (network) {
    // The same test decides below whether an LD card is written. The two must change together, or
    // the comment in the deck would claim a part the deck does not have, or the reverse.
    const bool series = network->parts.size() == 1 && !network->parts[0].shunt;
    comments += series ? format("CM match: %s at the feed, for %s MHz\n", parts_words(*network).c_str(), frequency_words(mhz).c_str())
                       : format("CM match: %s; NEC-2 has no lumped card for a part across the feed, so it is not in this "
                                "deck\n",
                                parts_words(*network).c_str());
  }
  // The deck's cards one a line, without a stream: the module's C library
  // is built without the locale a stream would ask the host for.
  for (std::size_t from = 0; from < deck.size();) {
    // A last card without a newline ends at the deck's size; on output each card gets a newline,
    // so that one gains it.
    const std::size_t end = std::min(deck.find('\n', from), deck.size());
    const std::string card = deck.substr(from, end - from);
    from = end + 1;
    // CE closes a NEC deck's comments, so the CM cards gathered above have to go in just before
    // it.
    if (card == "CE") out += comments;
    // GE ends the geometry, so the extra wire goes in just before it: tag 3, one segment, 1 cm
    // long, 1000 m away along x, so that it hardly couples to the beam. The TL and EX cards below
    // find it by that tag, so the deck's own wires must not use 3.
    if (card.rfind("GE", 0) == 0 && line) out += "GW 3 1 1000 0 0 1000 0.01 0 0.0001\n";
    if (card.rfind("EX ", 0) == 0) {
      int kind = 0;
      // Reads the source's type, tag and segment: "EX 0 1 11 0 1 0" puts the feed on tag 1,
      // segment 11. A card that breaks off early may have set the tag already, so both are put
      // back to 1 together.
      if (std::sscanf(card.c_str() + 3, "%d %d %d", &kind, &tag, &segment) != 3) {
        tag = 1;
        segment = 1;
      }
      if (network && network->parts.size() == 1 && !network->parts[0].shunt) {
        const Part& part = network->parts[0];
        // LD type 0 is a series R, L and C on the segments from first to last, here the feed
        // segment alone, and a zero leaves that element out. A coil of 5.61e-7 H on segment 11 of
        // tag 1 gives "LD 0 1 11 11 0 5.61e-07 0"; a capacitor fills the last place instead.
        out += part.kind == Part::Kind::coil ? format("LD 0 %d %d %d 0 %.9g 0\n", tag, segment, segment, part.value)
                                             : format("LD 0 %d %d %d 0 0 %.9g\n", tag, segment, segment, part.value);
      }
      if (line) {
        // nec2c's light is 299.8 m/us: the card's length gives the line's phase.
        const Line& chosen = line->line;
        // The card takes a length at the speed of light, so the physical length is divided by the
        // velocity factor: 20 m at 0.8 is 25 m, before the slight correction for nec2c's own speed
        // of light. It joins wire 3 to the feed segment, and the four zeros leave both ends
        // without a shunt admittance.
        out += format("TL 3 1 %d %d %.9g %.9g 0 0 0 0\n", tag, segment, chosen.type.z0_ohms,
                      chosen.length_m / chosen.type.velocity_factor * 299.8 / light_metres_mhz);
        // The source moves to the far wire, so what the program reports there is the impedance at
        // the rig end. The `continue` keeps the deck's own EX card out; with both, the feed would
        // be driven directly as well.
        out += "EX 0 3 1 0 1 0\n";
        continue;
      }
    }
    out += card + "\n";
  }
  return out;
}

}  // namespace

// Returns the deck with the chosen line and network written in. The sweep and target are needed
// only when a network is named, since it is designed afresh from them and not taken from the
// request.
std::string deck_answer(std::string_view request) {
  const auto read = read_json(request);
  if (const auto* why = std::get_if<std::string>(&read)) return refusal(*why);
  // Fields keeps a reference to the parsed value and list() returns a pointer to a member of it,
  // so `read` has to stay alive as long as either is used.
  Fields fields(std::get<JsonValue>(read));
  const std::string deck = fields.text("deck").value_or("");
  const JsonValue* sweep_list = fields.list("sweep");
  const double target_mhz = fields.number("target_mhz").value_or(0);
  const std::string kind = fields.text("network").value_or("none");
  const auto line_read = read_line(fields);
  // Asked before the line's own refusal is looked at: a field of the wrong type comes back as
  // absent, and the fault names the real cause where read_line could only complain of a missing
  // figure.
  if (const auto why = fields.fault()) return refusal(*why);
  if (const auto* why = std::get_if<std::string>(&line_read)) return refusal(*why);
  // The newline makes this match a card at the start of a line and not the letters inside a
  // comment. Without an EX card deck_with would have no place to write the line or the part.
  if (deck.find("\nEX ") == std::string::npos) return refusal("no deck to add the line to");
  std::optional<Network> network;
  if (kind != "none") {
    if (!sweep_list || !(target_mhz > 0)) return refusal("a network is designed on the sweep at the target");
    const auto sweep = read_points(*sweep_list, "sweep");
    if (const auto* why = std::get_if<std::string>(&sweep)) return refusal(*why);
    const Points& points = std::get<Points>(sweep);
    // Picked by name from the same design that write_match lists, given the same sweep and target.
    // Only networks_for is asked, so the row that hairpin_for adds there is not looked up here.
    for (const Network& one : networks_for(feed_at(points, target_mhz), target_mhz))
      if (kind == name_of(one.kind)) network = one;
    if (!network) return refusal("no network named " + quoted_words(kind) + " matches this design");
  }
  JsonWriter json;
  json.object().key("state").text("done");
  json.key("deck").text(deck_with(deck, std::get<std::optional<ChosenLine>>(line_read), network, target_mhz));
  return json.end_object().written();
}

namespace {

// A typed reading's frequency at the rig, referred by the line's loss: it
// does not move, and the page says so.
std::string reading_referred(const ChosenLine& chosen, double mhz) {
  // Written so that NaN fails too, since a comparison with NaN is false.
  if (!(mhz > 0 && std::isfinite(mhz))) return refusal("the reading's frequency must be more than 0 MHz");
  if (const auto why = loss_alone_refusal(chosen, mhz)) return refusal(*why);
  JsonWriter json;
  // "referred" is "loss" here and true when the impedance itself was carried through the line, so
  // the page can tell which kind of answer it has.
  json.object().key("state").text("done").key("referred").text("loss").field("mhz", mhz);
  json.field("two_way_db", two_way_loss_db(chosen.line, mhz));
  json.key("words").text(format("Taken at the rig through %s m of %s, referred to the feed by the line's loss alone (%.2f dB there "
                                "and back): the loss lowers every SWR the rig reads but does not move the lowest, so it stays "
                                "at %s MHz.",
                                three_digits(chosen.line.length_m).c_str(), chosen.label.c_str(),
                                two_way_loss_db(chosen.line, mhz), frequency_words(mhz).c_str()));
  return json.end_object().written();
}

// An SWR-only sweep at the rig, referred by the loss before its minimum and
// span are found: the measured export's shape, points with null R and X.
std::string swr_sweep_referred(const JsonValue& list, const ChosenLine& chosen, double target_mhz) {
  const auto read = read_swr_points(list);
  if (const auto* why = std::get_if<std::string>(&read)) return refusal(*why);
  const auto& at_rig = std::get<std::vector<SwrPoint>>(read);
  const auto referred = swr_referred_to_feed(at_rig, chosen);
  if (const auto* why = std::get_if<std::string>(&referred)) return refusal(*why);
  std::vector<MeasuredPoint> feed = std::get<std::vector<MeasuredPoint>>(referred);
  // Half a hertz, set on each point before the minimum is sought, because measured_minimum is
  // given these points with their rounding.
  for (MeasuredPoint& point : feed) point.mhz_rounding = 0.5e-6;
  const auto minimum = measured_minimum(feed, target_mhz);
  if (const auto* why = std::get_if<std::string>(&minimum)) return refusal(*why);
  const Minimum& least = std::get<Minimum>(minimum);
  // Found from the points at the feed, not those at the rig: loss lowers the SWR at the rig, so a
  // span taken there would come out too wide.
  const auto span = measured_span(feed, least.lowest);
  JsonWriter json;
  json.object().key("state").text("done").key("referred").text("loss");
  json.key("minimum").object().field("mhz", least.mhz).field("swr", least.swr).end_object();
  if (span) {
    json.key("span").object().field("low", span->low.mhz).field("high", span->high.mhz);
    json.key("low_open").boolean(span->low.beyond_sweep).key("high_open").boolean(span->high.beyond_sweep);
    json.end_object();
  }
  json.key("words").text("Referred to the feed by the loss alone of " + three_digits(chosen.line.length_m) + " m of " +
                         chosen.label + " (an SWR without phase: each reading keeps its frequency): " +
                         measured_words(least, span, feed.size(), ""));
  json.field("count", static_cast<double>(feed.size())).key("points").list();
  for (const MeasuredPoint& point : feed) json.row({point.mhz, point.r, point.x, point.swr50});
  json.end_list().key("at_rig").list();
  // The readings as they came, beside the referred ones, so that the page can draw both.
  for (const SwrPoint& point : at_rig) json.row({point.mhz, point.swr});
  return json.end_list().end_object().written();
}

}  // namespace

// Refers what was taken at the rig to the antenna, by one of three ways. A typed reading's
// frequency is answered first, even if a sweep came too; then points of two numbers go by the loss
// alone, and points of three through the line with their phase. A line must be chosen for each of
// them.
std::string refer_answer(std::string_view request) {
  const auto read = read_json(request);
  if (const auto* why = std::get_if<std::string>(&read)) return refusal(*why);
  Fields fields(std::get<JsonValue>(read));
  const JsonValue* list = fields.list("points");
  const double target_mhz = fields.number("target_mhz").value_or(0);
  const auto reading_mhz = fields.number("reading_mhz");
  const auto line_read = read_line(fields);
  if (const auto why = fields.fault()) return refusal(*why);
  if (const auto* why = std::get_if<std::string>(&line_read)) return refusal(*why);
  const auto& line = std::get<std::optional<ChosenLine>>(line_read);
  if (!line) return refusal("a sweep taken at the rig is referred to the antenna through a feed line: choose one");
  if (reading_mhz) return reading_referred(*line, *reading_mhz);
  if (!list) return refusal("no sweep to refer to the feed");
  // The first point decides for the whole list, and the reader chosen then refuses a later point
  // of the other size. An empty list falls through to read_points, which refuses it.
  if (!list->items.empty() && list->items[0].kind == JsonValue::Kind::list && list->items[0].items.size() == 2)
    return swr_sweep_referred(*list, *line, target_mhz);
  const auto points_read = read_points(*list, "points");
  if (const auto* why = std::get_if<std::string>(&points_read)) return refusal(*why);
  const Points& at_rig = std::get<Points>(points_read);
  const auto referred = referred_to_feed(at_rig, line->line);
  if (const auto* why = std::get_if<std::string>(&referred)) return refusal(*why);
  std::vector<MeasuredPoint> feed;
  for (const FeedSample& point : std::get<Points>(referred)) {
    // The SWR is worked out again from the impedance at the feed; the one at the rig is lower by
    // the line's loss and is written only under "at_rig".
    MeasuredPoint one{point.mhz, point.feed.resistance, point.feed.reactance, swr(point.feed, 50)};
    // The frequencies came as JSON numbers, read back exactly.
    one.mhz_rounding = 0.5e-6;
    feed.push_back(one);
  }
  const auto minimum = measured_minimum(feed, target_mhz);
  if (const auto* why = std::get_if<std::string>(&minimum)) return refusal(*why);
  const Minimum& least = std::get<Minimum>(minimum);
  const auto span = measured_span(feed, least.lowest);
  JsonWriter json;
  json.object().key("state").text("done").key("referred").boolean(true);
  json.key("minimum").object().field("mhz", least.mhz).field("swr", least.swr).end_object();
  if (span) {
    json.key("span").object().field("low", span->low.mhz).field("high", span->high.mhz);
    json.key("low_open").boolean(span->low.beyond_sweep).key("high_open").boolean(span->high.beyond_sweep);
    json.end_object();
  }
  json.key("words").text("Referred to the feed through " + three_digits(line->line.length_m) + " m of " + line->label + ": " +
                         measured_words(least, span, feed.size(), ""));
  json.field("count", static_cast<double>(feed.size())).key("points").list();
  for (const MeasuredPoint& point : feed) json.row({point.mhz, point.r, point.x, point.swr50});
  json.end_list().key("at_rig").list();
  for (const FeedSample& point : at_rig) json.row({point.mhz, swr(point.feed, 50)});
  return json.end_list().end_object().written();
}

// Lists the lines the page may offer. The names "none" and "custom" are the ones read_line tests
// for, so they must change in both places; neither carries figures, since the first has no line
// and the second is typed.
std::string line_choices_json() {
  JsonWriter json;
  json.object().key("lines").list();
  json.object().key("name").text("none").key("label").text("none (at the feed)").end_object();
  for (const LineChoice& choice : line_choices()) {
    json.object().key("name").text(choice.name).key("label").text(choice.label);
    json.field("z0", choice.type.z0_ohms).field("vf", choice.type.velocity_factor);
    json.field("loss_10", choice.type.loss_10_db).field("loss_100", choice.type.loss_100_db).end_object();
  }
  json.object().key("name").text("custom").key("label").text("custom").end_object();
  return json.end_list().end_object().written();
}

// Answers with all the page shows for one simulated sweep: the line and the figures at the rig, a
// measured sweep beside it, the matching networks and the Smith chart. Everything is checked
// before the writer starts, so a refusal is not mixed with a half-written answer.
std::string shack_answer(std::string_view request) {
  const auto read = read_json(request);
  if (const auto* why = std::get_if<std::string>(&read)) return refusal(*why);
  Fields fields(std::get<JsonValue>(read));
  const JsonValue* sweep_list = fields.list("sweep");
  const JsonValue* measured_list = fields.list("measured");
  const std::string measured_at = fields.text("measured_at").value_or("feed");
  // An absent frequency becomes 0 and is refused below by the same test as one typed as 0 or less.
  const double figures_mhz = fields.number("figures_mhz").value_or(0);
  const double target_mhz = fields.number("target_mhz").value_or(0);
  const double design_mhz = fields.number("design_mhz").value_or(0);
  const double minimum_mhz = fields.number("minimum_mhz").value_or(0);
  const auto line_read = read_line(fields);
  if (const auto why = fields.fault()) return refusal(*why);
  if (const auto* why = std::get_if<std::string>(&line_read)) return refusal(*why);
  if (!sweep_list) return refusal("no sweep to refer to the rig");
  const auto sweep_read = read_points(*sweep_list, "sweep");
  if (const auto* why = std::get_if<std::string>(&sweep_read)) return refusal(*why);
  if (!(figures_mhz > 0 && target_mhz > 0 && design_mhz > 0 && minimum_mhz > 0))
    return refusal("the figures', the target's, the design's and the minimum's frequencies must be more than 0 MHz");
  if (measured_at != "feed" && measured_at != "rig") return refusal("a sweep is measured at the feed or at the rig");
  const Points& sweep = std::get<Points>(sweep_read);
  const auto& line = std::get<std::optional<ChosenLine>>(line_read);

  // From here on `measured` is at the feed, wherever it was taken: a sweep from the rig is
  // replaced by its referred points, so the table, the minimum and the chart below need not ask
  // again.
  std::optional<Points> measured;
  if (measured_list) {
    const auto points = read_points(*measured_list, "measured");
    if (const auto* why = std::get_if<std::string>(&points)) return refusal(*why);
    measured = std::get<Points>(points);
    if (measured_at == "rig") {
      // This refusal also makes sure that there is a line when the sentence on a sweep from the
      // rig names it further down.
      if (!line) return refusal("a sweep taken at the rig is referred to the antenna through a feed line: choose one");
      const auto referred = referred_to_feed(*measured, line->line);
      if (const auto* why = std::get_if<std::string>(&referred)) return refusal(*why);
      measured = std::get<Points>(referred);
    }
  }

  JsonWriter json;
  json.object().key("state").text("done").key("line");
  // Both branches write "line", "at", "words" and "rig", as nulls or empty values when there is no
  // line; "rig_s1p" is written only with one.
  if (line) {
    write_line(json, *line);
    write_at(json, *line, rig_figures(line->line, figures_mhz, feed_at(sweep, figures_mhz)));
    json.key("rig").list();
    for (const FeedSample& point : sweep) {
      const Impedance rig = rig_end(line->line, point.mhz, point.feed);
      json.row({point.mhz, swr(rig, 50), rig.resistance, rig.reactance});
    }
    json.end_list();
    // The sweep as an analyser at the rig end would save it.
    std::vector<MeasuredPoint> points;
    for (const FeedSample& point : sweep) {
      const Impedance rig = rig_end(line->line, point.mhz, point.feed);
      points.push_back({point.mhz, rig.resistance, rig.reactance, 0});
    }
    // Its comment says where the sweep is from, in the place of the feed's.
    const std::string s1p = touchstone_s1p(points);
    // A leading "!" line is cut off and replaced by the one written here. If the text does not
    // begin with "!", or has no newline, the offset is 0 (npos + 1 wraps round) and the text is
    // kept whole.
    const std::size_t first_line = s1p.rfind('!', 0) == 0 ? s1p.find('\n') + 1 : 0;
    json.key("rig_s1p").text(format("! S11 at the rig end of %s m of %s, from the beam's simulated feed, on a 50-ohm line\n",
                                    three_digits(line->line.length_m).c_str(), line->label.c_str()) +
                             s1p.substr(first_line));
  } else {
    json.null().key("at").null().key("words").text("").key("rig").list().end_list();
  }
  if (measured) {
    json.key("measured").list();
    // Gathered beside the rows so that the minimum is located on the very SWR values the page
    // receives.
    std::vector<SwrPoint> swrs;
    for (const FeedSample& point : *measured) {
      swrs.push_back({point.mhz, swr(point.feed, 50)});
      json.row({point.mhz, point.feed.resistance, point.feed.reactance, swrs.back().swr});
    }
    json.end_list().key("measured_words");
    const Minimum least = locate_minimum(swrs);
    if (measured_at == "rig")
      json.text(format("The sweep taken at the rig, referred to the feed through %s: its lowest SWR there is %.2f, at %s "
                       "MHz.",
                       line->label.c_str(), least.swr, frequency_words(least.mhz).c_str()));
    else json.text("");
  }
  write_match(json, sweep, target_mhz);
  json.key("smith").object();
  write_smith(json, "antenna", sweep);
  // The same points seen through the line: loss draws the trace toward the chart's centre and the
  // line's length turns it round.
  if (line) {
    Points rig;
    for (const FeedSample& point : sweep) rig.push_back({point.mhz, rig_end(line->line, point.mhz, point.feed)});
    write_smith(json, "rig", rig);
  }
  if (measured) write_smith(json, "measured", *measured);
  json.key("marks").list();
  write_mark(json, "design", design_mhz, feed_at(sweep, design_mhz));
  // Left out when the target is the design frequency, where it would lie on top of the design's
  // mark.
  if (target_mhz != design_mhz) write_mark(json, "target", target_mhz, feed_at(sweep, target_mhz));
  write_mark(json, "minimum", minimum_mhz, feed_at(sweep, minimum_mhz));
  // The circle on which the SWR is 2: |Γ| = (2 − 1) / (2 + 1) = 1/3, as for a plain 100 ohms, 50 /
  // 150.
  json.end_list().field("swr2_radius", 1.0 / 3).end_object();
  return json.end_object().written();
}

}  // namespace quentravolis::simulation
