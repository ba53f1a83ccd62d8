// The text of an instrument's file as its readers take it: its lines, its
// numbers as a file writes them, the words of it quoted in a reason, and the
// checks every reader makes first. Shared by the Touchstone and the CSV
// readers, so that both refuse alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quentravolis::simulation {

// "line 12: what", the way every reason names its line.
std::string line_said(std::size_t line, std::string_view what);

// 'word', in quotes; a file may hold a word of megabytes, and a sentence
// quotes no more of it than its first 40 code points (choices.h).
std::string quoted(std::string_view word);

std::string lower(std::string_view text);

// A decimal number as a file writes one: a sign, digits with at most one
// point, an exponent. strtod alone would take "inf", "nan" and hexadecimal.
bool decimal_syntax(std::string_view text);
// Its value, or none for text of another syntax or a number that overflows.
std::optional<double> decimal_number(std::string_view text);

// "'word' overflows: ...", the unit after the word when there is one.
std::string overflows(std::string_view word, std::string_view unit = "");

// A word of a file's data as a number, or why it is none, on `line`.
std::variant<double, std::string> number_on(std::string_view word, std::size_t line);

// Half a unit in the last digit of a number as written: 0.0005 for
// "14.125", 5e5 for "1.4e7"; a number of the decimal syntax.
double half_last_digit(std::string_view word);

// Control bytes other than the white space and the line ends of text mean a
// file that is not text; nothing of it is read then.
bool binary(std::string_view text);

// Form feeds and vertical tabs are white space to the formats, as to C.
bool blank(char c);

struct TextLine {
  std::size_t number;
  std::string_view content;  // without its line end
};

// A line ends at LF, CR LF or a CR alone, as the three systems end them.
std::vector<TextLine> text_lines(std::string_view text);

// Why a file of `bytes` named `name` is not read at all: larger than
// `largest` bytes (an analyser's sweep is never near that), or empty; none
// when it may be read. `kind` names what it then is not ("a Touchstone file").
std::optional<std::string> file_size_refusal(std::string_view name, double bytes, double largest, std::string_view kind);

// "14.2 MHz", six significant digits.
std::string mhz_text(double mhz);

}  // namespace quentravolis::simulation
