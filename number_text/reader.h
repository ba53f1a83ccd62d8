// Reading one decimal number into single precision.
#pragma once

#include <cstdint>
#include <optional>

#include "console/char_source.h"
#include "soft_float/binary.h"
#include "soft_float/fault.h"

namespace quentravolis {

// What the text of a number says, before any arithmetic.
struct DecimalNumber {
  enum class Form : std::uint8_t {
    none,      // no number: nothing is stored
    number,    // digits * 10^scale, or the out-of-range exponent below
    infinity,  // the word INF after a sign
    nan,       // the word NAN after a sign
  };
  // Whether the written exponent was within max_exponent_value; beyond it
  // the value is infinity or zero without any arithmetic.
  enum class ExponentRange : std::uint8_t { in_range, too_large, too_small };

  Form form = Form::none;
  bool negative = false;
  std::uint64_t digits = 0;  // the first 18 significant digits, exactly
  std::int64_t scale = 0;    // the power of ten that the digits stand for
  ExponentRange exponent_range = ExponentRange::in_range;
};

inline constexpr int max_significant_digits = 18;
inline constexpr int max_exponent_value = 4932;
inline constexpr int max_number_length = 32767;

// Skips white space, then takes the characters of one number and no more:
// the first character that cannot continue it stays unread.
DecimalNumber scan_number(CharSource& in);

// The value of a number that was found (not Form::none): its digits scaled
// once by their power of ten in the extended format; a result beyond the
// extended range is the overflow fault.
Outcome<Binary> scale_to_extended(const DecimalNumber& number);

// The reader's rounding of an extended value to single precision: from
// 2^128 on infinity, from 2^127 toward zero, below 2^-149 zero, otherwise to
// nearest with ties to even.
float round_read_value(const Binary& extended);

// Reads one number: its value, no value when there is no number (what the
// caller's variable then holds is the caller's), or the overflow fault of
// the scaling step.
Outcome<std::optional<float>> read_number(CharSource& in);

}  // namespace quentravolis
