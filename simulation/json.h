// The two JSON values the core's records are made of, for the page.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "simulation/printf.h"

namespace quentravolis::simulation {

// A number to its last bit, or null for what JSON cannot hold.
inline std::string json_number(double value) { return std::isfinite(value) ? format("%.17g", value) : "null"; }

// A string, its quotes, backslashes and control characters escaped.
inline std::string json_text(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += format("\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace quentravolis::simulation
