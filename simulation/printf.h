// Printf into a std::string, for the study's decks and tables.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

namespace quentravolis::simulation {

// The text `pattern` makes of the arguments, cut at 255 characters (no deck
// card or table cell comes near that).
[[gnu::format(printf, 1, 2)]] inline std::string format(const char* pattern, ...) {
  char line[256];
  va_list arguments;
  va_start(arguments, pattern);
  const int length = std::vsnprintf(line, sizeof line, pattern, arguments);
  va_end(arguments);
  return {line, length < 0 ? 0 : std::min(static_cast<std::size_t>(length), sizeof line - 1)};
}

}  // namespace quentravolis::simulation
