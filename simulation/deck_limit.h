// How long an engine may take over one deck before the page gives it up as
// lost: ten times what the deck is expected to take on a slow machine,
// scaled from the deck's own cards. A guard against an engine that stops
// answering, never a measure of one that is merely slow.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quentravolis::simulation {

// What one deck asks of nec2c, read from its cards.
struct DeckWork {
  int segments = 0;         // every GW card's
  int frequencies = 1;      // FR's count
  long pattern_points = 0;  // RP's thetas times phis, summed
  bool ground = false;      // a GN card: Sommerfeld-Norton ground
};

DeckWork deck_work(std::string_view deck);
// The expected time in ms, and the limit the page keeps: ten times it.
double deck_expected_ms(const DeckWork& work);
double deck_time_limit_ms(std::string_view deck);
// The limits of a batch's decks, which the page's engines run at once and
// which share the machine's cores: on a machine with fewer cores than
// engines a deck may end only once the whole batch's work is done, so each
// keeps ten times the batch's expected time.
std::vector<double> batch_time_limits_ms(const std::vector<std::string>& decks);

}  // namespace quentravolis::simulation
