#include "simulation/request.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <utility>

#include "simulation/choices.h"
#include "simulation/printf.h"

namespace quentravolis::simulation {

namespace {

// Deep enough for any request; a deeper one is refused before the stack is.
constexpr int deepest = 32;

// A recursive descent over the text, RFC 8259's grammar and nothing more.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::variant<JsonValue, std::string> whole() {
    JsonValue value;
    if (!read(value, 0)) return why_;
    space();
    if (at_ != text_.size()) return refuse_text("more after the value");
    return value;
  }

 private:
  bool refuse(const std::string& what) {
    if (why_.empty()) why_ = format("not JSON at byte %zu: ", at_) + what;
    return false;
  }
  std::string refuse_text(const std::string& what) {
    refuse(what);
    return why_;
  }

  void space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool word(std::string_view spelled) {
    if (text_.substr(at_, spelled.size()) != spelled) return refuse("no value here");
    at_ += spelled.size();
    return true;
  }

  bool read(JsonValue& value, int depth) {
    if (depth > deepest) return refuse("nested too deep");
    space();
    if (at_ == text_.size()) return refuse("the text ends where a value was due");
    switch (text_[at_]) {
      case '{': return read_object(value, depth);
      case '[': return read_list(value, depth);
      case '"':
        value.kind = JsonValue::Kind::text;
        return read_text(value.text);
      case 't':
        value.kind = JsonValue::Kind::boolean;
        value.boolean = true;
        return word("true");
      case 'f':
        value.kind = JsonValue::Kind::boolean;
        return word("false");
      case 'n':
        return word("null");
      default:
        value.kind = JsonValue::Kind::number;
        return read_number(value.number);
    }
  }

  bool read_object(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::object;
    ++at_;
    space();
    if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
    for (;;) {
      space();
      if (at_ == text_.size() || text_[at_] != '"') return refuse("a member's name was due");
      std::string name;
      if (!read_text(name)) return false;
      space();
      if (at_ == text_.size() || text_[at_] != ':') return refuse("':' was due");
      ++at_;
      JsonValue member;
      if (!read(member, depth + 1)) return false;
      if (!value.members.emplace(name, std::move(member)).second) return refuse("a second field named " + name);
      space();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
      return refuse("',' or '}' was due");
    }
  }

  bool read_list(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::list;
    ++at_;
    space();
    if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
    for (;;) {
      JsonValue item;
      if (!read(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      space();
      if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
      return refuse("',' or ']' was due");
    }
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  bool read_hex4(unsigned& unit) {
    unit = 0;
    for (int digit = 0; digit < 4; ++digit, ++at_) {
      const int value = at_ < text_.size() ? hex_digit(text_[at_]) : -1;
      if (value < 0) return refuse("\\u takes four hexadecimal digits");
      unit = unit * 16 + static_cast<unsigned>(value);
    }
    return true;
  }
  static void put_utf8(std::string& out, unsigned point) {
    const auto byte = [&out](unsigned value) { out += static_cast<char>(static_cast<unsigned char>(value)); };
    if (point < 0x80) {
      byte(point);
    } else if (point < 0x800) {
      byte(0xc0 | (point >> 6));
      byte(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
      byte(0xe0 | (point >> 12));
      byte(0x80 | ((point >> 6) & 0x3f));
      byte(0x80 | (point & 0x3f));
    } else {
      byte(0xf0 | (point >> 18));
      byte(0x80 | ((point >> 12) & 0x3f));
      byte(0x80 | ((point >> 6) & 0x3f));
      byte(0x80 | (point & 0x3f));
    }
  }
  // A \u escape, a surrogate pair joined; a lone surrogate is refused.
  bool read_unicode(std::string& out) {
    unsigned unit = 0;
    if (!read_hex4(unit)) return false;
    if (unit >= 0xdc00 && unit < 0xe000) return refuse("a lone low surrogate");
    if (unit >= 0xd800 && unit < 0xdc00) {
      unsigned low = 0;
      if (text_.substr(at_, 2) != "\\u") return refuse("a high surrogate without its low one");
      at_ += 2;
      if (!read_hex4(low)) return false;
      if (low < 0xdc00 || low >= 0xe000) return refuse("a high surrogate without its low one");
      unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
    }
    put_utf8(out, unit);
    return true;
  }
  bool read_text(std::string& out) {
    ++at_;
    for (;;) {
      if (at_ == text_.size()) return refuse("a string without its closing quote");
      const char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return refuse("a control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ == text_.size()) return refuse("a string without its closing quote");
      const char escaped = text_[at_++];
      switch (escaped) {
        case '"': case '\\': case '/': out += escaped; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!read_unicode(out)) return false;
          break;
        default: return refuse(std::string("no escape \\") + escaped);
      }
    }
  }

  bool digits() {
    const std::size_t first = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > first;
  }
  // JSON's number syntax checked here, the value then strtod's, which
  // rounds correctly; one too large for a double is refused.
  bool read_number(double& number) {
    const std::size_t first = at_;
    if (text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') ++at_;
    else if (!digits()) return refuse("no value here");
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return refuse("digits were due after '.'");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return refuse("digits were due in the exponent");
    }
    const std::string spelled(text_.substr(first, at_ - first));
    number = std::strtod(spelled.c_str(), nullptr);
    if (!std::isfinite(number)) return refuse(spelled + " is too large");
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string why_;
};

}  // namespace

std::variant<JsonValue, std::string> read_json(std::string_view text) { return Reader(text).whole(); }

Fields::Fields(const JsonValue& json, std::string where) : json_(json), where_(std::move(where)) {
  if (json.kind != JsonValue::Kind::object) fault_ = where_ + " must be an object";
}

const JsonValue* Fields::take(const char* name, JsonValue::Kind kind, const char* what) {
  taken_.emplace_back(name);
  if (fault_) return nullptr;
  const auto found = json_.members.find(std::string_view(name));
  if (found == json_.members.end()) return nullptr;
  if (found->second.kind != kind) {
    fault_ = std::string(name) + " must be " + what;
    return nullptr;
  }
  return &found->second;
}

std::optional<double> Fields::number(const char* name) {
  const JsonValue* value = take(name, JsonValue::Kind::number, "a number");
  if (!value) return std::nullopt;
  return value->number;
}

std::optional<int> Fields::whole(const char* name) {
  const JsonValue* value = take(name, JsonValue::Kind::number, "a whole number");
  if (!value) return std::nullopt;
  const double number = value->number;
  if (number != std::floor(number) || std::abs(number) > std::numeric_limits<int>::max()) {
    fault_ = std::string(name) + " must be a whole number";
    return std::nullopt;
  }
  return static_cast<int>(number);
}

std::optional<std::string> Fields::text(const char* name) {
  const JsonValue* value = take(name, JsonValue::Kind::text, "a string");
  if (!value) return std::nullopt;
  return value->text;
}

std::optional<bool> Fields::boolean(const char* name) {
  const JsonValue* value = take(name, JsonValue::Kind::boolean, "true or false");
  if (!value) return std::nullopt;
  return value->boolean;
}

const JsonValue* Fields::object(const char* name) { return take(name, JsonValue::Kind::object, "an object"); }
const JsonValue* Fields::list(const char* name) { return take(name, JsonValue::Kind::list, "a list"); }

std::optional<std::string> Fields::fault() const {
  if (fault_) return fault_;
  for (const auto& [name, value] : json_.members) {
    bool known = false;
    for (const std::string& one : taken_) known = known || one == name;
    if (!known) return "no field named " + name + " in " + where_;
  }
  return std::nullopt;
}

namespace {

std::variant<Wires, std::string> wires_of(const JsonValue& json) {
  Fields fields(json, "wires");
  const auto leg = fields.number("leg_m");
  const auto director = fields.number("director_m");
  const auto spacing = fields.number("spacing_m");
  if (auto why = fields.fault()) return *why;
  if (!leg || !director || !spacing) return "wires take leg_m, director_m and spacing_m";
  return Wires{*leg, *director, *spacing};
}

}  // namespace

std::variant<CaseRequest, std::string> read_case_request(std::string_view json) {
  auto read = read_json(json);
  if (auto* why = std::get_if<std::string>(&read)) return *why;
  Fields fields(std::get<JsonValue>(read));
  CaseRequest request;
  CaseOptions& options = request.options;
  request.typed = fields.text("typed").value_or("");
  const JsonValue* wires = fields.object("wires");
  const auto design_mhz = fields.number("design_mhz");
  options.diameter_mm = fields.number("diameter_mm").value_or(options.diameter_mm);
  const auto ground = fields.text("ground");
  const auto height_m = fields.number("height_m");
  const auto height_wavelengths = fields.number("height_wavelengths");
  const auto sweep_from = fields.number("sweep_from_percent");
  const auto sweep_step = fields.number("sweep_step_percent");
  const auto sweep_count = fields.whole("sweep_count");
  options.target_mhz = fields.number("target_mhz");
  options.centre = fields.boolean("centre").value_or(options.centre);
  if (auto why = fields.fault()) return *why;
  if (ground) {
    const auto named = ground_named(*ground);
    if (!named) return "no ground named " + *ground;
    options.ground = *named;
  }
  // The sweep the ground asks for, where the request says none.
  const SweepPlan plan = sweep_plan(options.ground);
  options.sweep_from_percent = sweep_from.value_or(plan.from_percent);
  options.sweep_step_percent = sweep_step.value_or(plan.step_percent);
  options.sweep_count = sweep_count.value_or(plan.count);
  // Over ground, the height in metres or, as the page's choices give it, in
  // wavelengths of the design frequency.
  if (options.ground != Ground::free) {
    if (!height_m == !height_wavelengths) return "over ground give one height, height_m or height_wavelengths";
    options.height_m = height_m;
    options.height_wavelengths = height_wavelengths;
  }
  if (!wires != !design_mhz) return "wires and design_mhz go together";
  if (wires) {
    auto cut = wires_of(*wires);
    if (auto* why = std::get_if<std::string>(&cut)) return *why;
    request.beam = Beam{*design_mhz, std::get<Wires>(cut), std::nullopt};
  }
  return request;
}

std::variant<YardRequest, std::string> read_yard_request(std::string_view json) {
  auto read = read_json(json);
  if (auto* why = std::get_if<std::string>(&read)) return *why;
  Fields fields(std::get<JsonValue>(read));
  YardRequest request;
  request.typed = fields.text("typed").value_or("");
  const auto design_mhz = fields.number("design_mhz");
  request.allowance_m = fields.number("allowance_m").value_or(0);
  request.measured_mhz = fields.number("measured_mhz");
  request.target_mhz = fields.number("target_mhz");
  request.simulated_mhz = fields.number("simulated_mhz");
  request.trimmed_mhz = fields.number("trimmed_mhz");
  const auto basis = fields.text("basis");
  request.target_text = fields.text("target_text");
  request.margin_text = fields.text("margin_text").value_or("");
  request.basis_minimum_mhz = fields.number("basis_minimum_mhz");
  request.sweep_step_mhz = fields.number("sweep_step_mhz");
  if (auto why = fields.fault()) return *why;
  if (basis && *basis != "printed" && *basis != "target") return "no basis named " + *basis;
  if (basis == "target") request.basis = YardRequest::Basis::target;
  if (request.sweep_step_mhz && !(*request.sweep_step_mhz > 0 && std::isfinite(*request.sweep_step_mhz)))
    return "sweep_step_mhz must be more than 0";
  if (design_mhz) {
    // Only a frequency the program could have read: the cut list is then
    // the one its reading gave.
    if (!(std::fabs(*design_mhz) <= static_cast<double>(std::numeric_limits<float>::max())) ||
        static_cast<double>(static_cast<float>(*design_mhz)) != *design_mhz)
      return "design_mhz must be a frequency the program reads";
    request.design_mhz = static_cast<float>(*design_mhz);
  }
  return request;
}

std::variant<HeightRequest, std::string> read_height_request(std::string_view json) {
  auto read = read_json(json);
  if (auto* why = std::get_if<std::string>(&read)) return *why;
  Fields fields(std::get<JsonValue>(read));
  HeightRequest request;
  const auto ground = fields.text("ground");
  request.text = fields.text("text").value_or("");
  const auto unit = fields.text("unit");
  const auto shown_unit = fields.text("shown_unit");
  request.design_mhz = fields.number("design_mhz");
  if (auto why = fields.fault()) return *why;
  if (ground) {
    const auto named = ground_named(*ground);
    if (!named) return "no ground named " + *ground;
    request.ground = *named;
  }
  for (const auto& [name, given, into] :
       {std::tuple{"unit", &unit, &request.unit}, std::tuple{"shown_unit", &shown_unit, &request.shown_unit}}) {
    if (!*given) continue;
    const auto named = height_unit_named(**given);
    if (!named) return std::string("no ") + name + " named " + **given;
    *into = *named;
  }
  if (!shown_unit) request.shown_unit = request.unit;
  return request;
}

std::variant<ReadingRequest, std::string> read_reading_request(std::string_view json) {
  auto read = read_json(json);
  if (auto* why = std::get_if<std::string>(&read)) return *why;
  Fields fields(std::get<JsonValue>(read));
  ReadingRequest request;
  request.typed = fields.text("typed").value_or("");
  const auto target = fields.number("target_mhz");
  if (auto why = fields.fault()) return *why;
  if (!target || !(*target > 0)) return "target_mhz must be more than 0";
  request.target_mhz = *target;
  return request;
}

}  // namespace quentravolis::simulation
