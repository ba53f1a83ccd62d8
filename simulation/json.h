// JSON for the core's records, for the page: a writer that keeps its own
// commas, each step one call out of line, so that a record of many fields
// stays small code.
#pragma once

#include <string>
#include <initializer_list>
#include <string_view>

namespace quentravolis::simulation {

// A number to its last bit, or null for what JSON cannot hold.
std::string json_number(double value);
// A string, its quotes, backslashes and control characters escaped.
std::string json_text(std::string_view text);

class JsonWriter {
 public:
  JsonWriter& object();  // {
  JsonWriter& list();    // [
  JsonWriter& end_object();
  JsonWriter& end_list();
  JsonWriter& key(const char* name);  // "name": inside an object
  JsonWriter& number(double value);
  JsonWriter& text(std::string_view value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();
  // A number under `name`, and a row of numbers as a list.
  JsonWriter& field(const char* name, double value);
  JsonWriter& row(std::initializer_list<double> values);
  const std::string& written() const { return out_; }

 private:
  void separate();
  std::string out_;
  bool after_value_ = false;
};

}  // namespace quentravolis::simulation
