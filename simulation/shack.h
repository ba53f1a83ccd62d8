// What the page shows from the shack's side of a simulated design: the
// feed line chosen and every figure at its rig end, the matching networks
// at the target, and the Smith chart's points; one request in, one answer
// out, as JSON.
//
// The request: "sweep" [[MHz, R, X], ...], the antenna's simulated feed in
// rising frequency; "figures_mhz" (where the page's other figures are),
// "target_mhz", "design_mhz", "minimum_mhz"; "line" ("none", a type's name
// or "custom" with the texts "z0", "vf", "loss_10", "loss_100" as typed),
// "length" as typed with "unit" ("ft" or "m"); optionally "measured"
// [[MHz, R, X], ...], an analyser's sweep, with "measured_at" ("feed" or
// "rig", taken through the line chosen).
#pragma once

#include <string>
#include <string_view>

namespace quentravolis::simulation {

// {"state":"done", "line", "at", "rig", "match", "smith", ...} or
// {"state":"refused","reason"} with the reason in words.
std::string shack_answer(std::string_view request);

// The deck the page saves ("deck", as the core wrote it) with the line
// chosen as a TL card (lossless, which the deck's comment says) and the
// network chosen ("network": a row's kind, designed on "sweep" at
// "target_mhz"): {"state":"done","deck"} or refused.
std::string deck_answer(std::string_view request);

// An analyser's sweep taken at the rig ("points" [[MHz, R, X], ...]) through
// the line chosen, referred to the feed before its minimum and its span are
// found, for a beam wanted at "target_mhz": the shape the module's measured
// export answers, with "referred" and "at_rig" ([[MHz, SWR], ...], the sweep
// as taken); refused beyond 10 dB there and back. A sweep of the SWR alone
// ("points" [[MHz, SWR], ...]) or a typed reading ("reading_mhz") has no
// phase: it is referred by the line's loss alone, each frequency kept, and
// says so ("referred":"loss"; a 50-ohm line only).
std::string refer_answer(std::string_view request);

// The lines the page offers, in its order, with their figures:
// {"lines":[{"name":"none","label"},{"name":"rg58","label","z0","vf",
// "loss_10","loss_100"},...,{"name":"custom","label"}]}.
std::string line_choices_json();

}  // namespace quentravolis::simulation
