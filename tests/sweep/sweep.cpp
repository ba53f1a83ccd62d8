// Every single-precision frequency through the program's dimension
// computation, and every bit pattern through its display, against references
// that share no code with it: the x86-64 hardware (hardware.h: long double
// for the roundings, double for the exact steps and the tenths) for all 2^32
// patterns; MPFR, with the C library's "%.1f" as a third opinion on the
// tenths, for a seeded sample and for the inputs near a tie or a border.
//
// The display is a function of a value's bits alone, so showing each of the
// 2^32 patterns once covers the text of every field of every run; the six
// figures of each frequency are compared bit for bit. The program runs on
// every pattern; the hardware reference, whose rounding is symmetric in
// sign, is worked out once per magnitude and negated for the negative one.
//
//   sweep --all [--threads N] [--seed S] [--rate R] [--first B --count N] [--budget SECONDS]
//   sweep --sample N [--seed S] [--threads N] [--digest | --digest-only]
//
// --all exits 77 (skipped) where long double is not the 64-bit-significand
// type. --sample needs no long double: it compares N seeded bit patterns
// with MPFR, and --digest prints one hash of every figure's bits and every
// text, to compare builds on different machines; --digest-only prints it
// without the comparison, for samples too large for MPFR.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "number_text/display.h"
#include "tests/sweep/hardware.h"
#if QUENTRAVOLIS_WITH_MPFR
#include "tests/reference/reference.h"
#endif
#include "work/dimensions.h"
#include "work/fault_word.h"

namespace {

constexpr int skipped = 77;
// The references hold the figures in the program's order of
// Dimensions::figures(): frequency, halfwave, lega, fullwave, dir,
// director, space.
constexpr int figure_count = 7;
using Figures = std::array<quentravolis::Figure, figure_count>;

std::uint64_t mix(std::uint64_t x) {  // splitmix64's finaliser
  x += 0x9e3779b97f4a7c15u;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

// The program's answer for one frequency, with the text of every figure.
struct Answer {
  std::string_view fault;  // empty when the figures are valid
  Figures figures;
  quentravolis::NumberText text[figure_count];
};

void program(float frequency, Answer& out) {
  const auto result = quentravolis::compute_dimensions(frequency);
  out.fault = result.fault ? quentravolis::fault_word(*result.fault) : std::string_view{};
  if (result.fault) return;
  out.figures = result.value.figures();
  for (int i = 0; i < figure_count; ++i) out.text[i] = quentravolis::show_number(out.figures[i].value);
}

std::string describe_bits(std::uint32_t bits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "0x%08" PRIx32 " (%.9g)", bits, static_cast<double>(std::bit_cast<float>(bits)));
  return buffer;
}

[[maybe_unused]] std::string printf_tenths(float value);

// Compares the program with MPFR; returns a description of the first
// difference, or an empty string. With `texts` the seven fields' texts are
// compared too; without, only the fault or the figures' bits.
std::string against_mpfr(std::uint32_t bits, const Answer& answer, bool texts = true) {
#if !QUENTRAVOLIS_WITH_MPFR
  (void)bits;
  (void)answer;
  (void)texts;
  return {};
#else
  const float frequency = std::bit_cast<float>(bits);
  const reference::Figures expected = reference::dimensions(frequency);
  if (expected.fault != answer.fault)
    return describe_bits(bits) + ": fault '" + std::string(answer.fault) + "', MPFR '" + expected.fault + "'";
  if (!expected.fault.empty()) return {};
  for (int i = 0; i < figure_count; ++i) {
    const std::string name(answer.figures[i].name);
    const std::uint32_t got = std::bit_cast<std::uint32_t>(answer.figures[i].value);
    const std::uint32_t want = std::bit_cast<std::uint32_t>(expected.value[i]);
    if (got != want)
      return describe_bits(bits) + ": " + name + " " + describe_bits(got) + ", MPFR " + describe_bits(want);
    if (!texts) continue;
    const std::string text = reference::show(expected.value[i]);
    if (answer.text[i].view() != text)
      return describe_bits(bits) + ": " + name + " shows '" + std::string(answer.text[i].view()) +
             "', MPFR '" + text + "'";
    const std::string tenths = printf_tenths(expected.value[i]);
    if (!tenths.empty() && tenths != text)
      return describe_bits(bits) + ": " + name + " MPFR shows '" + text + "', printf '" + tenths + "'";
  }
  return {};
#endif
}

// Compares the program's display of one bit pattern with MPFR's, and MPFR's
// with the C library's "%.1f" below 10^18.
std::string display_against_mpfr(std::uint32_t bits) {
#if !QUENTRAVOLIS_WITH_MPFR
  (void)bits;
  return {};
#else
  const float value = std::bit_cast<float>(bits);
  const std::string text = reference::show(value);
  const quentravolis::NumberText shown = quentravolis::show_number(value);
  if (shown.view() != text)
    return describe_bits(bits) + " shows '" + std::string(shown.view()) + "', MPFR '" + text + "'";
  const std::string tenths = printf_tenths(value);
  if (!tenths.empty() && tenths != text)
    return describe_bits(bits) + " MPFR shows '" + text + "', printf '" + tenths + "'";
  return {};
#endif
}

constexpr bool with_mpfr = QUENTRAVOLIS_WITH_MPFR != 0;

struct Tally {
  std::atomic<std::uint64_t> compared{0}, differed{0}, mpfr_compared{0}, mpfr_differed{0}, mpfr_chosen{0};
  std::mutex mutex;
  int reported = 0;
  void report(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex);
    if (reported++ < 20) std::fprintf(stderr, "DIFFERENCE %s\n", what.c_str());
  }
};

// Texts of at most a few dozen characters, compared eight at a time in
// place rather than by a library call.
bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  for (; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The C library's "%.1f", which rounds exactly with ties to even, as a third
// opinion on the inputs that MPFR sees; empty from 10^18 on, where the
// display keeps only 18 digits.
std::string printf_tenths(float value) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e18f) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

// Inputs that MPFR sees besides the seeded sample: zero and its neighbours,
// every 256th subnormal, the normal and overflow borders, 10^18 and 0.05 in
// the display, the largest values, infinity and a spread of NaNs.
bool at_border(std::uint32_t bits) {
  const std::uint32_t magnitude = bits & 0x7fffffffu;
  const auto near = [magnitude](float centre) {
    const std::uint32_t c = std::bit_cast<std::uint32_t>(centre);
    return (magnitude > c ? magnitude - c : c - magnitude) <= 256;
  };
  if (magnitude < 0x00800000u && magnitude % 256 == 0) return true;
  if (magnitude >= 0x7f800000u) return magnitude <= 0x7f800100u || magnitude >= 0x7fffff00u ||
                                        (magnitude >= 0x7fc00000u && magnitude <= 0x7fc00100u) ||
                                        magnitude % 65536 == 0;
  return near(0) || near(std::numeric_limits<float>::min()) || near(std::ldexp(468.0f, -128)) ||
         near(std::ldexp(468.0f, -127)) || near(std::ldexp(1.0f, -51)) || near(1e18f) || near(0.05f) ||
         near(std::ldexp(1.0f, 127)) || near(std::numeric_limits<float>::max()) || near(468.0f * 20) ||
         near(468.0f / 1e18f);
}

// Whether any magnitude in [low, high) can be at a border: most chunks of
// the sweep are far from all of them, and skip the test.
bool near_a_border(std::uint64_t low, std::uint64_t high) {
  if (low < 0x00800000u || high > 0x7f800000u) return true;
  for (std::uint64_t m = low; m < high; m += 256)
    if (at_border(static_cast<std::uint32_t>(m))) return true;
  return at_border(static_cast<std::uint32_t>(high - 1));
}

// What one chunk of the sweep counted, added to the tally when it ends.
struct Counts {
  std::uint64_t compared = 0, differed = 0, mpfr_compared = 0, mpfr_differed = 0, chosen = 0;
};

// The sweep of a range of bit patterns against the fast reference, with
// MPFR on a seeded sample and on every input near a tie or a border. The
// hardware's arithmetic, rounding to nearest, is symmetric in sign: the
// reference is worked out once per magnitude and negated for the negative
// pattern, while the program runs on every pattern.
class ExhaustiveSweep {
 public:
  ExhaustiveSweep(std::uint64_t seed, std::uint64_t rate, std::uint64_t begin, std::uint64_t total, double budget)
      : seed_(seed), rate_(rate), begin_(begin), end_(begin + total), budget_(budget), seed_mix_(mix(seed)),
        sample_below_(UINT64_MAX / rate) {
    // The chunks run over the magnitudes that either sign of the range needs.
    std::uint64_t from = sign, to = 0;
    if (begin_ < sign) from = begin_, to = std::min(end_, sign);
    if (end_ > sign) from = std::min(from, std::max(begin_, sign) - sign), to = std::max(to, end_ - sign);
    from_ = from;
    magnitudes_ = to > from ? to - from : 0;
    chunks_ = (magnitudes_ + chunk - 1) / chunk;
  }

  // One thread's share: chunks until none is left or the budget ran out.
  // With a budget the chunks are taken in a scattered order (an odd stride
  // through a power-of-two count), so a run cut short has still covered the
  // whole range evenly.
  void work() {
    Scratch scratch;
    const bool scatter = std::has_single_bit(chunks_);
    for (;;) {
      const std::uint64_t k = next_.fetch_add(1);
      if (k >= chunks_) return;
      if (budget_ > 0 && seconds() > budget_) {
        out_of_time_ = true;
        return;
      }
      Counts counts;
      sweep_chunk(from_ + (scatter ? (k * 40503) & (chunks_ - 1) : k) * chunk, counts, scratch);
      tally_.compared += counts.compared;
      tally_.differed += counts.differed;
      tally_.mpfr_compared += counts.mpfr_compared;
      tally_.mpfr_differed += counts.mpfr_differed;
      tally_.mpfr_chosen += counts.chosen;
    }
  }

  // Prints what was compared and returns the exit status.
  int report(unsigned threads) {
    const double elapsed = seconds();
    const std::uint64_t total = end_ - begin_;
    const std::uint64_t mpfr = tally_.mpfr_compared, chosen = tally_.mpfr_chosen;
    std::printf("sweep: %" PRIu64 " inputs compared with the hardware reference (the figures of each frequency"
                " and the display of each bit pattern), %" PRIu64 " differed\n",
                tally_.compared.load(), tally_.differed.load());
    std::printf("sweep: %" PRIu64 " inputs compared with MPFR (%" PRIu64 " in the sample of one in %" PRIu64
                ", seed %" PRIu64 "; %" PRIu64 " more near a tie or a border), %" PRIu64 " differed\n",
                mpfr, mpfr - chosen, rate_, seed_, chosen, tally_.mpfr_differed.load());
    std::printf("sweep: %u threads, %.1f s\n", threads, elapsed);
    const bool agree = tally_.differed == 0 && tally_.mpfr_differed == 0;
    if (agree && out_of_time_) {
      std::printf("sweep: the time budget of %.0f s ran out: %" PRIu64 " of %" PRIu64
                  " inputs compared, spread over the whole range; all of them agree\n",
                  budget_, tally_.compared.load(), total);
      return 0;
    }
    const bool clean = agree && tally_.compared == total;
    std::printf("sweep: %s\n", clean ? "all inputs agree" : "FAILED");
    return clean ? 0 : 1;
  }

 private:
  static constexpr std::uint64_t sign = std::uint64_t{1} << 31;
  static constexpr std::uint64_t chunk = std::uint64_t{1} << 16;

  // One thread's working space, kept across chunks.
  struct Scratch {
    Answer answer;
    hardware::Figures positive, negative;
    char text[48], negated_text[48];
  };

  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
  bool in_range(std::uint64_t pattern) const { return pattern >= begin_ && pattern < end_; }

  // Both signs of every magnitude in [first, first + chunk) that the range holds.
  void sweep_chunk(std::uint64_t first, Counts& counts, Scratch& s) {
    const bool border_chunk = near_a_border(first, first + chunk);
    for (std::uint64_t m = first; m < std::min(first + chunk, from_ + magnitudes_); ++m) {
      const bool with_positive = in_range(m), with_negative = in_range(m | sign);
      if (!with_positive && !with_negative) continue;
      const auto bits = static_cast<std::uint32_t>(m);
      hardware::Ties ties;
      hardware::dimensions(std::bit_cast<float>(bits), s.positive);
      const std::string_view text(s.text, hardware::show(std::bit_cast<float>(bits), s.text, ties));
      if (with_positive) check(bits, s.positive, text, ties, border_chunk, counts, s.answer);
      if (with_negative) {
        hardware::negate(s.positive, s.negative);
        const std::string_view negated(s.negated_text, hardware::negate_text(text, s.negated_text));
        check(bits | static_cast<std::uint32_t>(sign), s.negative, negated, ties, border_chunk, counts, s.answer);
      }
    }
  }

  // One pattern against the fast reference's figures and text for it, and
  // against MPFR when it is chosen.
  void check(std::uint32_t bits, const hardware::Figures& fast, std::string_view want_text,
             const hardware::Ties& ties, bool border_chunk, Counts& counts, Answer& answer) {
    ++counts.compared;
    const bool figures_agree = figures_match(bits, fast);
    const bool display_agrees = display_matches(bits, want_text);
    if (!figures_agree || !display_agrees) ++counts.differed;
    // Ties of the display's roundings and of the director's difference
    // are hundreds of millions: the fast reference checks all of them,
    // MPFR one in 256. Every near tie of a quotient or product goes to MPFR.
    const std::uint64_t draw = mix(bits ^ seed_mix_);
    const bool sampled = draw < sample_below_;
    const bool frequent_tie = (ties.tenths || ties.quotient || fast.director_tie) && (draw >> 32) % 256 == 0;
    if (!sampled && !fast.near_tie && !frequent_tie && !(border_chunk && at_border(bits))) return;
    if (!sampled) ++counts.chosen;
    ++counts.mpfr_compared;
    // The figures of this frequency and the display of this pattern, as the
    // fast reference was compared on.
    program(std::bit_cast<float>(bits), answer);
    std::string versus = against_mpfr(bits, answer, false);
    if (versus.empty()) versus = display_against_mpfr(bits);
    if (!versus.empty()) {
      ++counts.mpfr_differed;
      tally_.report(versus);
    }
  }

  // The fault word, or all seven figures' bits.
  [[gnu::always_inline]] bool figures_match(std::uint32_t bits, const hardware::Figures& fast) {
    const auto result = quentravolis::compute_dimensions(std::bit_cast<float>(bits));
    const std::string_view got_fault = result.fault ? quentravolis::fault_word(*result.fault) : std::string_view{};
    if (fast.fault != got_fault) {
      tally_.report(describe_bits(bits) + ": fault '" + std::string(got_fault) + "', hardware '" +
                    std::string(fast.fault) + "'");
      return false;
    }
    if (!fast.fault.empty()) return true;
    const Figures figures = result.value.figures();
    for (int i = 0; i < figure_count; ++i) {
      const std::uint32_t got = std::bit_cast<std::uint32_t>(figures[i].value);
      const std::uint32_t want = std::bit_cast<std::uint32_t>(fast.value[i]);
      if (got != want) {
        tally_.report(describe_bits(bits) + ": " + std::string(figures[i].name) + " " + describe_bits(got) +
                      ", hardware " + describe_bits(want));
        return false;
      }
    }
    return true;
  }

  // The display of the same bit pattern: the display is a function of a
  // value's bits alone, so showing every pattern once covers the text of
  // every field of every run.
  [[gnu::always_inline]] bool display_matches(std::uint32_t bits, std::string_view want_text) {
    const quentravolis::NumberText shown = quentravolis::show_number(std::bit_cast<float>(bits));
    if (same_text(shown.view(), want_text)) return true;
    tally_.report(describe_bits(bits) + " shows '" + std::string(shown.view()) + "', hardware '" +
                  std::string(want_text) + "'");
    return false;
  }

  const std::uint64_t seed_, rate_, begin_, end_;
  const double budget_;
  const std::uint64_t seed_mix_;
  // One draw in `rate` lies below this: a comparison, not a division per input.
  const std::uint64_t sample_below_;
  std::uint64_t from_ = 0, magnitudes_ = 0, chunks_ = 0;
  Tally tally_;
  std::atomic<std::uint64_t> next_{0};
  std::atomic<bool> out_of_time_{false};
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int run_all(unsigned threads, std::uint64_t seed, std::uint64_t rate, std::uint64_t begin, std::uint64_t total,
            double budget) {
  if (!hardware::extended || !with_mpfr) {
    std::printf("sweep: skipped: the exhaustive comparison needs the x86-64 64-bit-significand long double"
                " and GNU MPFR\n");
    return skipped;
  }
  ExhaustiveSweep sweep(seed, rate, begin, total, budget);
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back([&sweep] { sweep.work(); });
  for (std::thread& t : pool) t.join();
  return sweep.report(threads);
}

// FNV-1a over every figure's bits and every text, in input order.
struct Digest {
  std::uint64_t hash = 0xcbf29ce484222325u;
  void add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001b3u;
  }
  void add_u32(std::uint32_t x) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(x), static_cast<unsigned char>(x >> 8),
                                    static_cast<unsigned char>(x >> 16), static_cast<unsigned char>(x >> 24)};
    add(bytes, 4);
  }
  void add_text(std::string_view text) {
    add_u32(static_cast<std::uint32_t>(text.size()));
    add(text.data(), text.size());
  }
};

int run_sample(std::uint64_t count, unsigned threads, std::uint64_t seed, bool digest, bool compare) {
  std::vector<std::uint32_t> inputs(count);
  for (std::uint64_t i = 0; i < count; ++i) inputs[i] = static_cast<std::uint32_t>(mix(seed * 0x100000000u + i));
  if (digest) {
    // Each block of inputs is hashed on its own, by any thread, and the
    // digest hashes the blocks' hashes in input order: the same figure for
    // any number of threads, fast enough for 10^8 inputs under an emulator.
    constexpr std::uint64_t block = 1 << 16;
    std::vector<std::uint64_t> hashes((count + block - 1) / block);
    std::atomic<std::uint64_t> next_block{0};
    const auto hash_blocks = [&] {
      Answer answer;
      for (std::uint64_t b; (b = next_block.fetch_add(1)) < hashes.size();) {
        Digest d;
        for (std::uint64_t n = b * block; n < std::min(count, (b + 1) * block); ++n) {
          program(std::bit_cast<float>(inputs[n]), answer);
          d.add_u32(inputs[n]);
          d.add_text(answer.fault);
          if (!answer.fault.empty()) continue;
          for (int i = 0; i < figure_count; ++i) {
            d.add_u32(std::bit_cast<std::uint32_t>(answer.figures[i].value));
            d.add_text(answer.text[i].view());
          }
        }
        hashes[b] = d.hash;
      }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(hash_blocks);
    for (std::thread& t : pool) t.join();
    Digest d;
    for (const std::uint64_t hash : hashes) {
      d.add_u32(static_cast<std::uint32_t>(hash));
      d.add_u32(static_cast<std::uint32_t>(hash >> 32));
    }
    std::printf("sweep: digest of %" PRIu64 " inputs, seed %" PRIu64 ": %016" PRIx64 "\n", count, seed, d.hash);
  }
  if (!compare) {
    std::printf("sweep: digest only: no comparison of the sample\n");
    return 0;
  }
  if (!with_mpfr) {
    std::printf("sweep: built without GNU MPFR: no comparison of the sample\n");
    return 0;
  }
  Tally tally;
  std::atomic<std::uint64_t> next{0};
  const auto work = [&] {
    Answer answer;
    for (std::uint64_t i; (i = next.fetch_add(1)) < count;) {
      program(std::bit_cast<float>(inputs[i]), answer);
      ++tally.mpfr_compared;
      const std::string versus = against_mpfr(inputs[i], answer);
      if (!versus.empty()) {
        ++tally.mpfr_differed;
        tally.report(versus);
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  std::printf("sweep: %" PRIu64 " seeded inputs compared with MPFR (seed %" PRIu64 "), %" PRIu64 " differed\n",
              tally.mpfr_compared.load(), seed, tally.mpfr_differed.load());
  return tally.mpfr_differed == 0 ? 0 : 1;
}

bool mpfr_thread_safe() {
#if QUENTRAVOLIS_WITH_MPFR
  return reference::thread_safe();
#else
  return true;
#endif
}

int usage() {
  std::fprintf(stderr,
               "usage: sweep --all [--threads N] [--seed S] [--rate R] [--first B --count N]\n"
               "                    [--budget SECONDS] (or QUENTRAVOLIS_SWEEP_BUDGET)\n"
               "       sweep --sample N [--seed S] [--threads N] [--digest | --digest-only]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool all = false, digest = false, compare = true;
  std::uint64_t sample = 0, seed = 20261222, rate = 1024, first = 0, count = std::uint64_t{1} << 32;
  // A machine too small for the whole sweep in CI's time sets a budget.
  const char* budget_setting = std::getenv("QUENTRAVOLIS_SWEEP_BUDGET");
  double budget = budget_setting ? std::strtod(budget_setting, nullptr) : 0;
  unsigned threads = std::thread::hardware_concurrency();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto number = [&]() -> std::uint64_t {
      if (i + 1 >= argc) std::exit(usage());
      return std::strtoull(argv[++i], nullptr, 0);
    };
    if (arg == "--all") all = true;
    else if (arg == "--digest") digest = true;
    else if (arg == "--digest-only") digest = true, compare = false;
    else if (arg == "--sample") sample = number();
    else if (arg == "--seed") seed = number();
    else if (arg == "--rate") rate = number();
    else if (arg == "--first") first = number();
    else if (arg == "--count") count = number();
    else if (arg == "--budget") budget = static_cast<double>(number());
    else if (arg == "--threads") threads = static_cast<unsigned>(number());
    else return usage();
  }
  if (threads == 0) threads = 1;
  if (rate == 0 || all == (sample != 0) || first + count > (std::uint64_t{1} << 32)) return usage();
  if (threads > 1 && with_mpfr && !mpfr_thread_safe()) {
    std::printf("sweep: this MPFR keeps no per-thread state; running on one thread\n");
    threads = 1;
  }
  return all ? run_all(threads, seed, rate, first, count, budget) : run_sample(sample, threads, seed, digest, compare);
}
