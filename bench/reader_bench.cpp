// The number reader and the number display on their own, without a process
// around them: a typical frequency and the longest number the reader takes,
// and a value below and one above 10^18, where the display changes rule.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "console/char_source.h"
#include "number_text/display.h"
#include "number_text/reader.h"

namespace {

void read_text(benchmark::State& state, std::string_view text) {
  for (auto _ : state) {
    quentravolis::CharSource source(text);
    auto read = quentravolis::read_number(source);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void BM_ReadTypical(benchmark::State& state) { read_text(state, "14.2\n"); }

// 32767 characters, all of them part of the number: 18 digits carry the
// value, the rest only its magnitude.
void BM_ReadLongest(benchmark::State& state) {
  std::string text = "1.";
  while (text.size() < quentravolis::max_number_length) {
    text.push_back(static_cast<char>('0' + text.size() % 10));
  }
  read_text(state, text);
}

void show(benchmark::State& state, float value) {
  for (auto _ : state) {
    float input = value;
    benchmark::DoNotOptimize(input);
    auto text = quentravolis::show_number(input);
    benchmark::DoNotOptimize(text);
  }
}

void BM_ShowBelow1e18(benchmark::State& state) { show(state, 32.9577484f); }
void BM_ShowAbove1e18(benchmark::State& state) { show(state, 3.40282347e38f); }

}  // namespace

BENCHMARK(BM_ReadTypical);
BENCHMARK(BM_ReadLongest);
BENCHMARK(BM_ShowBelow1e18);
BENCHMARK(BM_ShowAbove1e18);

BENCHMARK_MAIN();
