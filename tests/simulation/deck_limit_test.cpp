#include "simulation/deck_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "simulation/deck.h"

namespace quentravolis::simulation {
namespace {

std::string page_deck(const DeckOptions& options) {
  const auto figures = compute_dimensions(std::get<float>(read_frequency("14.2")));
  return deck(figures.value, std::get<Geometry>(model(figures, options)), options);
}

DeckOptions sweep(int count, Ground ground = Ground::free) {
  DeckOptions options;
  options.from_percent = -10;
  options.step_percent = 0.1;
  options.count = count;
  options.ground = ground;
  if (ground != Ground::free) options.height_m = 10;
  return options;
}

TEST(DeckLimit, ReadsTheCardsTheDeckWriterWrites) {
  DeckOptions hemisphere;
  hemisphere.pattern = DeckOptions::Pattern::hemisphere;
  hemisphere.thetas = 12;
  struct Row {
    const char* what;
    DeckOptions options;
    DeckWork work;
  };
  const Row rows[] = {
      {"17 frequencies in free space", sweep(17), {100, 17, 0, false}},
      {"one frequency over average ground", sweep(1, Ground::average), {100, 1, 0, true}},
      {"12 rows of the hemisphere", hemisphere, {100, 1, 12 * 360, false}},
  };
  for (const auto& row : rows) {
    const DeckWork work = deck_work(page_deck(row.options));
    EXPECT_EQ(work.segments, row.work.segments) << row.what;
    EXPECT_EQ(work.frequencies, row.work.frequencies) << row.what;
    EXPECT_EQ(work.pattern_points, row.work.pattern_points) << row.what;
    EXPECT_EQ(work.ground, row.work.ground) << row.what;
  }
}

// The limit grows with what the deck asks, and keeps ten times the
// expected time: a deck that takes longer is an engine that stopped.
TEST(DeckLimit, ScalesWithTheDeckAndKeepsATenfoldMargin) {
  const std::string free17 = page_deck(sweep(17)), free1 = page_deck(sweep(1));
  const std::string ground1 = page_deck(sweep(1, Ground::average));
  DeckOptions finer = sweep(17);
  finer.segments = 201;
  const std::string fine17 = page_deck(finer);
  EXPECT_LT(deck_time_limit_ms(free1), deck_time_limit_ms(free17));
  EXPECT_LT(deck_time_limit_ms(free1), deck_time_limit_ms(ground1));
  EXPECT_LT(deck_time_limit_ms(free17), deck_time_limit_ms(fine17));
  for (const auto* text : {&free17, &ground1, &fine17})
    EXPECT_DOUBLE_EQ(deck_time_limit_ms(*text), 10 * deck_expected_ms(deck_work(*text)));
  // Native nec2c takes some 60 ms over free17 and 1.2 s over fine17 here:
  // the limits stand far beyond either.
  EXPECT_GT(deck_time_limit_ms(free17), 10 * 10 * 60.0);
  EXPECT_GT(deck_time_limit_ms(fine17), 10 * 10 * 1200.0);
}

// A batch's decks run at once and share the cores: each may take ten times
// the whole batch's expected time, a batch of one its deck's own limit.
TEST(DeckLimit, ABatchsDecksEachKeepTheWholeBatchsTime) {
  const std::string free17 = page_deck(sweep(17)), ground1 = page_deck(sweep(1, Ground::average));
  const std::vector<double> alone = batch_time_limits_ms({free17});
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_DOUBLE_EQ(alone[0], deck_time_limit_ms(free17));
  const std::vector<double> shared = batch_time_limits_ms({free17, ground1, free17});
  ASSERT_EQ(shared.size(), 3u);
  const double batch_ms = 2 * deck_expected_ms(deck_work(free17)) + deck_expected_ms(deck_work(ground1));
  for (const double limit : shared) EXPECT_DOUBLE_EQ(limit, 10 * batch_ms);
  EXPECT_TRUE(batch_time_limits_ms({}).empty());
}

TEST(DeckLimit, ADeckWithoutCardsStillHasTheStartCost) {
  EXPECT_GT(deck_time_limit_ms(""), 0);
  EXPECT_EQ(deck_work("").frequencies, 1);
}

}  // namespace
}  // namespace quentravolis::simulation
