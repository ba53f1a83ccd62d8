#include "simulation/deck_limit.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace quentravolis::simulation {

namespace {

// The `at`th integer field of a card (the card's name is field 0), or 0.
long field(std::string_view line, int at) {
  std::size_t from = 0;
  for (int index = 0;; ++index) {
    from = line.find_first_not_of(" \t", from);
    if (from == std::string_view::npos) return 0;
    const std::size_t to = std::min(line.find_first_of(" \t", from), line.size());
    if (index == at) {
      long value = 0;
      std::from_chars(line.data() + from, line.data() + to, value);
      return value;
    }
    from = to;
  }
}

// nec2c's cost, fitted to native runs of the page's decks (x86-64, 2 mm
// copper, 14.2 MHz): per frequency, the matrix filled (N^2) and factored
// (N^3) for N segments, the fill some ten times dearer over Sommerfeld
// ground; each pattern point a sum over the segments. A slow phone's
// WebAssembly is taken as ten times slower than that, and every deck starts
// with an instance of the module and a worker's turn.
constexpr double fill_ms = 3.1e-4, factor_ms = 4.1e-7, point_ms = 7.6e-5;
constexpr double ground_fill = 10, ground_point = 2;
constexpr double slow_machine = 10, start_ms = 200, margin = 10;

}  // namespace

DeckWork deck_work(std::string_view deck) {
  DeckWork work;
  while (!deck.empty()) {
    const std::size_t end = std::min(deck.find('\n'), deck.size());
    const std::string_view line = deck.substr(0, end);
    deck.remove_prefix(std::min(end + 1, deck.size()));
    const std::string_view card = line.substr(0, 2);
    if (card == "GW") work.segments += static_cast<int>(field(line, 2));
    else if (card == "FR") work.frequencies = static_cast<int>(field(line, 2));
    else if (card == "RP") work.pattern_points += field(line, 2) * field(line, 3);
    else if (card == "GN") work.ground = true;
  }
  return work;
}

double deck_expected_ms(const DeckWork& work) {
  const double n = work.segments;
  const double fill = fill_ms * n * n * (work.ground ? ground_fill : 1);
  const double per_frequency = fill + factor_ms * n * n * n +
                               point_ms * n * static_cast<double>(work.pattern_points) * (work.ground ? ground_point : 1);
  return start_ms + slow_machine * per_frequency * work.frequencies;
}

double deck_time_limit_ms(std::string_view deck) { return margin * deck_expected_ms(deck_work(deck)); }

std::vector<double> batch_time_limits_ms(const std::vector<std::string>& decks) {
  double batch_ms = 0;
  for (const std::string& deck : decks) batch_ms += deck_expected_ms(deck_work(deck));
  return std::vector<double>(decks.size(), margin * batch_ms);
}

}  // namespace quentravolis::simulation
