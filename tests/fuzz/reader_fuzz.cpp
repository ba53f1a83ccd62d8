// Differential fuzz target: any bytes go to the program's reader and to the
// MPFR reference reader; a difference in the value's bits, the characters
// taken, no-number or the fault aborts with both answers.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "number_text/char_source.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quentravolis::CharSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto got = quentravolis::read_number(source);
  const reference::Read want = reference::read(data, size);

  reference::Read::Kind kind = reference::Read::Kind::value;
  if (got.fault) kind = reference::Read::Kind::overflow;
  else if (!got.value) kind = reference::Read::Kind::none;
  const std::uint32_t got_bits = got.value ? std::bit_cast<std::uint32_t>(*got.value) : 0;
  const std::uint32_t want_bits = want.kind == reference::Read::Kind::value ? std::bit_cast<std::uint32_t>(want.value) : 0;
  const bool fault_word_ok = !got.fault || *got.fault == quentravolis::Fault::overflow;
  if (kind != want.kind || source.taken() != want.consumed || got_bits != want_bits || !fault_word_ok) {
    std::fprintf(stderr, "reader difference on %zu bytes: program %s 0x%08x taken %zu, reference %s 0x%08x taken %zu\n",
                 size, kind_name(kind), got_bits, source.taken(), kind_name(want.kind), want_bits, want.consumed);
    if (size <= 200) std::fprintf(stderr, "input: '%.*s'\n", static_cast<int>(size), reinterpret_cast<const char*>(data));
    std::abort();
  }
  return 0;
}
