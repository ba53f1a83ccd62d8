/*
 * Appends JSON to one string, with a single flag, after_value_, deciding the commas: values and
 * closing brackets set it, opening brackets and keys clear it. No stack of open brackets is kept,
 * so the caller must close what it opens, in order, and give a key before each value in an object.
 */
#include "simulation/json.h"

#include <cmath>

#include "simulation/printf.h"

namespace quentravolis::simulation {

// Seventeen significant digits are enough for any double to read back as the same value.
std::string json_number(double value) { return std::isfinite(value) ? format("%.17g", value) : "null"; }

std::string json_text(std::string_view text) {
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

// Called before a value or key is written. It sets the flag in advance, so number and its like
// need nothing more, while object, list and key must clear it afterwards.
void JsonWriter::separate() {
  if (after_value_) out_ += ',';
  after_value_ = true;
}

JsonWriter& JsonWriter::object() {
  separate();
  out_ += '{';
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::list() {
  separate();
  out_ += '[';
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  // No separate() here, since a comma may not stand before a closing bracket.
  out_ += '}';
  after_value_ = true;
  return *this;
}

JsonWriter& JsonWriter::end_list() {
  out_ += ']';
  after_value_ = true;
  return *this;
}

// The value that follows takes no comma of its own.
JsonWriter& JsonWriter::key(const char* name) {
  separate();
  out_ += json_text(name);
  out_ += ':';
  after_value_ = false;
  return *this;
}

JsonWriter& JsonWriter::number(double value) {
  separate();
  out_ += json_number(value);
  return *this;
}

JsonWriter& JsonWriter::text(std::string_view value) {
  separate();
  out_ += json_text(value);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::field(const char* name, double value) { return key(name).number(value); }

JsonWriter& JsonWriter::row(std::initializer_list<double> values) {
  list();
  for (const double value : values) number(value);
  return end_list();
}

}  // namespace quentravolis::simulation
