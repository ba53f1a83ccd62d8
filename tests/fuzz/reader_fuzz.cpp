// Differential fuzz target: any bytes go to the program's reader and to the
// MPFR reference reader; a difference in the value's bits, the characters
// taken, no-number or the fault aborts with both answers. The program reads
// them twice: from one buffer, and as a console read would deliver them, a
// few bytes per refill of a small buffer, so that a number or a run of blanks
// split across refills is checked too.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/char_source.h"
#include "number_text/reader.h"
#include "tests/reference/reference.h"

namespace {

const char* kind_name(reference::Read::Kind kind) {
  switch (kind) {
    case reference::Read::Kind::none: return "no number";
    case reference::Read::Kind::value: return "value";
    case reference::Read::Kind::overflow: return "Overflow";
  }
  return "?";
}

// Hands out the input 1 to 7 bytes at a time, in an order fixed by its size.
struct Trickle {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint32_t state;
};

std::size_t trickle(void* context, char* buffer, std::size_t capacity) {
  Trickle& t = *static_cast<Trickle*>(context);
  t.state = t.state * 1103515245u + 12345u;
  const std::size_t n = std::min({std::size_t{1} + (t.state >> 16) % 7, capacity, t.size - t.at});
  if (n > 0) std::memcpy(buffer, t.data + t.at, n);
  t.at += n;
  return n;
}

void check(quentravolis::CharSource& source, const char* how, const std::uint8_t* data, std::size_t size,
           const reference::Read& want) {
  const auto got = quentravolis::read_number(source);

  reference::Read::Kind kind = reference::Read::Kind::value;
  if (got.fault) kind = reference::Read::Kind::overflow;
  else if (!got.value) kind = reference::Read::Kind::none;
  const std::uint32_t got_bits = got.value ? std::bit_cast<std::uint32_t>(*got.value) : 0;
  const std::uint32_t want_bits = want.kind == reference::Read::Kind::value ? std::bit_cast<std::uint32_t>(want.value) : 0;
  const bool fault_word_ok = !got.fault || *got.fault == quentravolis::Fault::overflow;
  if (kind != want.kind || source.taken() != want.consumed || got_bits != want_bits || !fault_word_ok) {
    std::fprintf(stderr,
                 "reader difference on %zu bytes (%s): program %s 0x%08x taken %zu, reference %s 0x%08x taken %zu\n",
                 size, how, kind_name(kind), got_bits, source.taken(), kind_name(want.kind), want_bits, want.consumed);
    if (size <= 200) std::fprintf(stderr, "input: '%.*s'\n", static_cast<int>(size), reinterpret_cast<const char*>(data));
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const reference::Read want = reference::read(data, size);
  quentravolis::CharSource whole(std::string_view(reinterpret_cast<const char*>(data), size));
  check(whole, "one buffer", data, size, want);
  Trickle t{data, size, 0, static_cast<std::uint32_t>(size)};
  char buffer[16];
  quentravolis::CharSource pieces(trickle, &t, buffer, sizeof buffer);
  check(pieces, "a few bytes per refill", data, size, want);
  return 0;
}
