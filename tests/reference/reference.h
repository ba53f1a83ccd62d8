// An independent model of the program's arithmetic, built on GNU MPFR and
// written from the program's documented behaviour alone: it shares no code
// with the program, so an agreement between the two means something.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace reference {

// The figures of one design frequency, in the order frequency, halfwave,
// lega, fullwave, dir, director, space; or the fault word that ends the run.
struct Figures {
  std::string fault;  // empty when the figures are valid
  std::array<float, 7> value{};
};

// Each step's exact result rounded to a 64-bit significand in the extended
// exponent range, then to single precision in the single range.
Figures dimensions(float frequency);

// The display text: tenths with ties to even below 10^18, the 18
// significant digit rule from there on, "+INF"/"-NAN" for the specials.
std::string show(float value);

// One read over bytes: no number, a value, or the overflow of the scaling.
struct Read {
  enum class Kind : std::uint8_t { none, value, overflow };
  Kind kind = Kind::none;
  float value = 0;
  std::size_t consumed = 0;  // white space included
};
Read read(const unsigned char* bytes, std::size_t size);

// True when MPFR keeps its exponent range per thread, so the models above
// may run on several threads at once.
bool thread_safe();

}  // namespace reference
