// The page's state as a link or the browser's storage gives it back: the
// settings a person chose, each a text of outside origin, checked where it
// enters by the reader that owns it (the typed text as the run would take
// it, a ground or wire the page offers, a height or allowance as its field
// reads it); and which of a design's loaded sweeps the storage keeps.
// Nothing here fails: a setting that cannot be taken is left out with a
// word, so that the page starts as it would without it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quentravolis::simulation {

// The settings taken, each under its key with the text its control shows,
// in the order given, and a sentence for each one left out.
struct PageState {
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> notes;
};

// `json`: {"from": "link" or "storage", "fields": {key: text, ...}}, the
// keys those of page_state_keys().
PageState read_page_state(std::string_view json);

// The keys a link holds, each its control's, in the order the page sets
// them (a unit before the value typed in it): f (the typed frequency), t
// (the target kept while F' is designed, MHz), ground, hu (the height's
// unit), height, wire (mm), au (the allowance's unit), allow (the
// insulator's allowance), basis (what the cut list is cut from), long (its
// margin in per cent).
std::span<const char* const> page_state_keys();

// A sweep the storage holds: the design it belongs to, its size as stored
// and when it was loaded (ms since 1970).
struct StoredSweep {
  std::string design;
  double bytes = 0;
  double time_ms = 0;
};

// Which stored sweeps stay, in their order: the newest five of each design,
// newest first each that still fits within 2 MB of them all. A sweep of no
// size or time (not a number) goes.
std::vector<std::size_t> sweeps_kept(std::span<const StoredSweep> sweeps);

constexpr std::size_t sweeps_per_design = 5;
constexpr double stored_bytes = 2 * 1024 * 1024;

}  // namespace quentravolis::simulation
