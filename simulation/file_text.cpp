/*
 * Cuts a file's text into numbered lines, turns its words into finite doubles and words the
 * reasons when it cannot. Syntax comes before value: only a word that passes decimal_syntax goes
 * to strtod, and half_last_digit relies on the same check having been made. No state is kept, and
 * the lines text_lines returns are views into the caller's text, which must outlive them.
 */
#include "simulation/file_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "simulation/choices.h"
#include "simulation/joined.h"

namespace quentravolis::simulation {

std::string line_said(std::size_t line, std::string_view what) {
  return joined({"line ", std::to_string(line), ": ", what});
}

std::string quoted(std::string_view word) { return joined({"'", quoted_words(word), "'"}); }

// Changes A to Z only, whatever the locale, so the bytes of a UTF-8 character pass through
// unaltered.
std::string lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lowered;
}

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool decimal_syntax(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = 0;
  while (at < text.size() && digit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && digit(text[at])) ++at, ++digits;
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." and a lone
  // sign do not.
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t exponent_digits = 0;
    while (at < text.size() && digit(text[at])) ++at, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return at == text.size();
}

std::optional<double> decimal_number(std::string_view text) {
  if (!decimal_syntax(text)) return std::nullopt;
  // strtod reads up to a terminating null, which a string_view need not have, hence the copy.
  const std::string terminated(text);
  const double value = std::strtod(terminated.c_str(), nullptr);
  // "1e999" is good syntax, but strtod makes it infinity.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string overflows(std::string_view word, std::string_view unit) {
  return joined({quoted(word), unit, " overflows: no measurement is so large"});
}

std::variant<double, std::string> number_on(std::string_view word, std::size_t line) {
  // Testing the syntax first leaves overflow as the one reason decimal_number can give none below.
  if (!decimal_syntax(word)) return line_said(line, joined({quoted(word), " is not a number"}));
  const auto value = decimal_number(word);
  if (!value) return line_said(line, overflows(word));
  return *value;
}

// The exponent less the count of decimals gives the last digit's place: "2.50e-3" has 2 decimals
// and exponent -3, so half a unit is 0.5 × 10^-5. The word must have passed decimal_syntax, as the
// character after the "e" is read without a bounds check.
double half_last_digit(std::string_view word) {
  constexpr int most = 9999;  // past any double's exponent
  const std::size_t e = std::min(word.find_first_of("eE"), word.size());
  const std::size_t point = word.substr(0, e).find('.');
  const std::size_t decimals = point == std::string_view::npos ? 0 : e - point - 1;
  int exponent = 0;
  if (e < word.size()) {
    std::size_t at = e + 1;
    const bool negative = word[at] == '-';
    if (word[at] == '+' || word[at] == '-') ++at;
    // The cap at each digit keeps a very long exponent from overflowing the int.
    for (; at < word.size(); ++at) exponent = std::min(most, exponent * 10 + (word[at] - '0'));
    if (negative) exponent = -exponent;
  }
  return 0.5 * std::pow(10.0, exponent - static_cast<int>(std::min<std::size_t>(decimals, most)));
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

bool binary(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte would be negative and pass for a control byte without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && !blank(c) && c != '\r' && c != '\n') || byte == 0x7f) return true;
  }
  return false;
}

std::vector<TextLine> text_lines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  // With <=, text that ends in a line end yields a last empty line, and empty text yields one
  // empty line.
  for (std::size_t number = 1; start <= text.size(); ++number) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back({number, text.substr(start, end - start)});
    start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return lines;
}

std::optional<std::string> file_size_refusal(std::string_view name, double bytes, double largest, std::string_view kind) {
  // The negated comparison catches NaN as well as a negative size.
  if (!(bytes >= 0) || !std::isfinite(bytes)) return joined({quoted_words(name), " has no size in bytes: not a file"});
  if (bytes == 0) return "the file is empty";
  if (bytes <= largest) return std::nullopt;
  char megabytes[32];
  std::snprintf(megabytes, sizeof megabytes, "%.1f MB", bytes / (1024 * 1024));
  return joined({quoted_words(name), " is ", megabytes, ", more than an analyser's sweep: not ", kind});
}

std::string mhz_text(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g MHz", mhz);
  return text;
}

}  // namespace quentravolis::simulation
