// The beam's feed as an antenna analyser's program exports it to CSV: a
// header naming the columns (or none, in the layouts that write none), then
// a frequency and the impedance (R and X), S11 (real and imaginary) or the
// SWR alone on each line, separated by commas, semicolons or tabs, with a
// decimal comma under semicolons. Read into the points a Touchstone file
// gives, so that the minimum, the span and the trim take either alike; and
// the one reader the page hands an analyser's file, whichever of the two it
// is. Text in, values out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "simulation/touchstone.h"

namespace quentravolis::simulation {

// Every point of the CSV in its order, or the reason in plain words that it
// cannot be read, naming its line where there is one, as read_touchstone
// refuses: bytes that are not text, a header naming no frequency or nothing
// of the feed, a line of another count of values, a number that is none or
// overflows, a frequency not above 0 or not above the one before, a
// negative resistance, an SWR below 1. Words of the file quoted in a reason
// are cut to 40 code points. A file of the SWR alone has no impedance
// (MeasuredFile::impedance); where the file does not say a unit or a
// reference, MeasuredFile::read_as says what was taken.
std::variant<MeasuredFile, std::string> read_analyser_csv(std::string_view text);

// Whether a file's text is CSV rather than Touchstone, from its first line
// that is not a '!' comment: values separated by commas or semicolons, or a
// header of words where Touchstone has its '#' option line or its numbers.
bool csv_text(std::string_view text);

// The file read as CSV or as Touchstone, by its text; bytes that are not
// text are refused as neither.
std::variant<MeasuredFile, std::string> read_analyser_file(std::string_view text);

// Why a file of `bytes` named `name` is not read at all, in the words of
// its kind by its name (.csv or Touchstone); none when it may be read.
std::optional<std::string> analyser_file_size_refusal(std::string_view name, double bytes);

}  // namespace quentravolis::simulation
