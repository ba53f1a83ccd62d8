// The page's requests, read: JSON in, typed records out. The reader beside
// JsonWriter (json.h) takes the whole of JSON, and a request's fields are
// taken by name and type, so that a field the core does not know, or one of
// the wrong type, is refused by its name rather than passed over.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "simulation/case.h"
#include "simulation/choices.h"
#include "simulation/deck.h"

namespace quentravolis::simulation {

// One JSON value; an object keeps its members by name (a name given twice
// is refused when read).
struct JsonValue {
  enum class Kind { null, boolean, number, text, list, object } kind = Kind::null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue, std::less<>> members;
};

// The whole of `text` as one value, or where and why it is not JSON.
std::variant<JsonValue, std::string> read_json(std::string_view text);

// A request's fields taken one by one: an absent field is none, one of
// another type the first fault, and once all are taken, a field left over
// is refused as unknown.
class Fields {
 public:
  // `json` must be an object; else the fault says so.
  Fields(const JsonValue& json, std::string where = "the request");
  std::optional<double> number(const char* name);  // finite
  std::optional<int> whole(const char* name);      // a whole number that an int holds
  std::optional<std::string> text(const char* name);
  std::optional<bool> boolean(const char* name);
  const JsonValue* object(const char* name);
  const JsonValue* list(const char* name);
  // The first fault, an unknown field included.
  std::optional<std::string> fault() const;

 private:
  const JsonValue* take(const char* name, JsonValue::Kind kind, const char* what);
  const JsonValue& json_;
  std::string where_;
  std::vector<std::string> taken_;
  std::optional<std::string> fault_;
};

// A design simulated: the typed text, read by the program's reader, or
// wires cut otherwise with the frequency their sweeps are in per cent of;
// and the case's options.
struct CaseRequest {
  std::string typed;
  std::optional<Beam> beam;  // wires, when given
  CaseOptions options;
};
std::variant<CaseRequest, std::string> read_case_request(std::string_view json);

// What the yard asks of a typed design: its cut list with an allowance at
// each end of a wire, and for a trim, where the minimum was measured and
// where it is wanted.
struct YardRequest {
  std::string typed;
  // The frequency the program read from the typed text, as a cut list
  // answered it, for a cut list with another allowance without reading the
  // text again: a single-precision value, or refused.
  std::optional<float> design_mhz;
  double allowance_m = 0;
  std::optional<double> measured_mhz;
  std::optional<double> target_mhz;
  // For the trimmed beam: where the cut list's simulation put its minimum,
  // and, for the word on the spacing, where the trimmed beam's lies.
  std::optional<double> simulated_mhz;
  std::optional<double> trimmed_mhz;
  // What the wires are cut from: the printed lengths, or the design that
  // centres the minimum on the target (its text, F′, once the simulation
  // has found it); the margin as typed, in per cent; where the simulation
  // puts the basis design's minimum, for the first sweep's expectation.
  enum class Basis { printed, target } basis = Basis::printed;
  std::optional<std::string> target_text;
  std::string margin_text;
  std::optional<double> basis_minimum_mhz;
  // The measured sweep's step beside its minimum; none for a reading typed.
  std::optional<double> sweep_step_mhz;
};
std::variant<YardRequest, std::string> read_yard_request(std::string_view json);

// The panel's height as typed, in its unit, over a ground; shown in
// `shown_unit` (the unit's own by default), whose wavelengths are of the
// design frequency once there is one.
struct HeightRequest {
  Ground ground = Ground::free;
  std::string text;
  HeightUnit unit = HeightUnit::m;
  HeightUnit shown_unit = HeightUnit::m;
  std::optional<double> design_mhz;
};
std::variant<HeightRequest, std::string> read_height_request(std::string_view json);

// An SWR meter's reading as typed, for a beam wanted at `target_mhz`.
struct ReadingRequest {
  std::string typed;
  double target_mhz = 0;
};
std::variant<ReadingRequest, std::string> read_reading_request(std::string_view json);

}  // namespace quentravolis::simulation
