#include "binary.h"

namespace quentravolis {

Binary Binary::of_double(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const std::uint64_t biased = (bits >> 52) & 0x7ffu;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7ff) return fraction != 0 ? quiet_nan(negative) : infinite(negative);
  if (biased == 0 && fraction == 0) return zero_of(negative);
  if (biased == 0) return {Kind::finite, negative, fraction, -1074};
  return {Kind::finite, negative, fraction | (std::uint64_t{1} << 52),
          static_cast<int>(biased) - 1075};
}

Binary Binary::of_integer(std::int64_t value) {
  if (value == 0) return zero_of(false);
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return {Kind::finite, negative, magnitude, 0};
}

}  // namespace quentravolis
