#include "simulation/page_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <variant>

#include "simulation/choices.h"
#include "simulation/deck.h"
#include "simulation/joined.h"
#include "simulation/request.h"
#include "simulation/yard.h"

namespace quentravolis::simulation {
namespace {

// In the order the page sets them: a unit before the value typed in it.
// A custom sheath's figures come before the sheath, which is read with them.
constexpr std::array<const char*, 14> keys = {"f", "t", "ground", "hu", "height", "wire", "metal", "imm", "ier", "ins",
                                               "au", "allow", "basis", "long"};

// Longer than any frequency a person types; a link may carry megabytes.
constexpr std::size_t longest_typed = 64;

std::string quoted_value(std::string_view text) { return joined({"\u201c", quoted_words(text), "\u201d"}); }

bool control_bytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The check of one key: the text to set, or why it is left out.
struct Check {
  bool taken;
  std::string text;  // the setting's, or the reason
};

Check taken(std::string text) { return {true, std::move(text)}; }
Check refused(std::string why) { return {false, std::move(why)}; }

Check check_typed(std::string_view text) {
  if (text.size() > longest_typed) return refused(joined({"the frequency is longer than ", std::to_string(longest_typed), " characters"}));
  if (control_bytes(text)) return refused("the frequency holds control characters");
  return taken(std::string(text));
}

Check check_target(std::string_view text) {
  const auto mhz = plain_decimal_number(text);
  if (!mhz || !(*mhz > 0) || !std::isfinite(*mhz)) return refused(joined({"the target ", quoted_value(text), " is no frequency"}));
  return taken(shortest_text(*mhz));
}

Check check_ground(std::string_view text) {
  if (!ground_named(text)) return refused(joined({"no ground is named ", quoted_value(text)}));
  return taken(std::string(text));
}

Check check_height(std::string_view text, std::string_view unit_name) {
  const auto height = read_height(text, height_unit_named(unit_name).value_or(HeightUnit::ft));
  if (const auto* why = std::get_if<std::string>(&height)) return refused(*why);
  if (!(std::get<double>(height) >= 0)) return refused(joined({"the height ", quoted_value(text), " is below the ground"}));
  return taken(std::string(text));
}

Check check_height_unit(std::string_view text) {
  if (!height_unit_named(text)) return refused(joined({"no unit of height is named ", quoted_value(text)}));
  return taken(std::string(text));
}

Check check_wire(std::string_view text) {
  const auto mm = plain_decimal_number(text);
  for (const auto& choice : wire_choices())
    if (mm && *mm == choice.diameter_mm) return taken(shortest_text(choice.diameter_mm));
  return refused(joined({"no wire of ", quoted_value(text), " mm is offered"}));
}

Check check_metal(std::string_view text) {
  if (!metal_named(text)) return refused(joined({"no metal is named ", quoted_value(text)}));
  return taken(std::string(text));
}

Check check_insulation(std::string_view name, std::string_view mm_text, std::string_view er_text) {
  const auto read = read_insulation(name, mm_text, er_text);
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  return taken(std::string(name));
}

Check check_allowance_unit(std::string_view text) {
  if (!allowance_unit_named(text)) return refused(joined({"no unit of the allowance is named ", quoted_value(text)}));
  return taken(std::string(text));
}

Check check_allowance(std::string_view text, std::string_view unit_name) {
  const auto unit = allowance_unit_named(unit_name).value_or(AllowanceUnit::in);
  const auto read = read_allowance(text, unit, unit);
  if (const auto* why = std::get_if<std::string>(&read)) return refused(*why);
  return taken(std::string(text));
}

Check check_basis(std::string_view text) {
  if (text != "target" && text != "printed") return refused(joined({"the cut list is cut from no design named ", quoted_value(text)}));
  return taken(std::string(text));
}

Check check_margin(std::string_view text) {
  const auto margin = read_margin(text);
  if (const auto* why = std::get_if<std::string>(&margin)) return refused(*why);
  return taken(std::string(text));
}

std::string sentence(std::string_view from, std::string_view why) {
  std::string words = joined({"From the ", from, ": ", why});
  while (!words.empty() && words.back() == '.') words.pop_back();
  return joined({words, "; the page's own setting stays."});
}

}  // namespace

std::span<const char* const> page_state_keys() { return keys; }

PageState read_page_state(std::string_view json) {
  PageState state;
  const auto read = read_json(json);
  const JsonValue* fields = nullptr;
  std::string_view from = "link";  // whence the settings came, named in each sentence
  if (const auto* value = std::get_if<JsonValue>(&read); value && value->kind == JsonValue::Kind::object) {
    if (const auto at = value->members.find("from"); at != value->members.end() && at->second.text == "storage")
      from = "page's storage";
    if (const auto at = value->members.find("fields"); at != value->members.end() && at->second.kind == JsonValue::Kind::object)
      fields = &at->second;
  }
  if (!fields) {
    state.notes.push_back(sentence(from, "its settings cannot be read"));
    return state;
  }
  std::map<std::string, std::string, std::less<>> texts;
  for (const auto& [key, value] : fields->members) {
    const std::string& named = key;  // clang 14 lets no lambda capture a structured binding
    if (std::find_if(keys.begin(), keys.end(), [&](const char* known) { return named == known; }) == keys.end()) {
      state.notes.push_back(sentence(from, joined({quoted_value(key), " is no setting of this page"})));
      continue;
    }
    if (value.kind != JsonValue::Kind::text) {
      state.notes.push_back(sentence(from, joined({"the setting ", key, " is not a text"})));
      continue;
    }
    texts[key] = value.text;
  }
  const auto text_of = [&](const char* key) -> std::optional<std::string_view> {
    const auto at = texts.find(key);
    return at == texts.end() ? std::nullopt : std::optional<std::string_view>(at->second);
  };
  // A height and an allowance are read in their own units, which come first.
  std::string allowance_unit = "in", height_unit = "ft";
  // A custom sheath's thickness and permittivity stand or fall together; a
  // custom sheath refused says why itself, so its figures go without a word.
  const std::string_view sheath_mm = text_of("imm").value_or(""), sheath_er = text_of("ier").value_or("");
  const Check figures = check_insulation("custom", sheath_mm, sheath_er);
  const bool sheath_custom = text_of("ins") == std::optional<std::string_view>("custom");
  for (const char* key : keys) {
    const auto text = text_of(key);
    if (!text) continue;
    const std::string_view name = key;
    if ((name == "imm" || name == "ier") && !figures.taken) {
      if (!sheath_custom && (name == "imm" || !text_of("imm"))) state.notes.push_back(sentence(from, figures.text));
      continue;
    }
    Check check = name == "f"        ? check_typed(*text)
                  : name == "imm" || name == "ier" ? taken(std::string(*text))
                  : name == "metal"  ? check_metal(*text)
                  : name == "ins"    ? check_insulation(*text, sheath_mm, sheath_er)
                  : name == "t"      ? check_target(*text)
                  : name == "ground" ? check_ground(*text)
                  : name == "height" ? check_height(*text, height_unit)
                  : name == "hu"     ? check_height_unit(*text)
                  : name == "wire"   ? check_wire(*text)
                  : name == "au"     ? check_allowance_unit(*text)
                  : name == "basis"  ? check_basis(*text)
                  : name == "long"   ? check_margin(*text)
                                     : check_allowance(*text, allowance_unit);
    if (!check.taken) {
      state.notes.push_back(sentence(from, check.text));
      continue;
    }
    if (name == "au") allowance_unit = check.text;
    if (name == "hu") height_unit = check.text;
    state.values.emplace_back(name, check.text);
  }
  return state;
}

std::vector<std::size_t> sweeps_kept(std::span<const StoredSweep> sweeps) {
  const auto usable = [](const StoredSweep& sweep) {
    return std::isfinite(sweep.bytes) && sweep.bytes >= 0 && std::isfinite(sweep.time_ms);
  };
  std::vector<std::size_t> order;
  for (std::size_t at = 0; at < sweeps.size(); ++at)
    if (usable(sweeps[at])) order.push_back(at);
  // Newest first; a design's sixth and older go.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sweeps[a].time_ms > sweeps[b].time_ms; });
  std::map<std::string, std::size_t, std::less<>> per_design;
  std::vector<std::size_t> kept;
  double total = 0;
  for (const std::size_t at : order) {
    if (++per_design[sweeps[at].design] > sweeps_per_design) continue;
    if (total + sweeps[at].bytes > stored_bytes) continue;
    total += sweeps[at].bytes;
    kept.push_back(at);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace quentravolis::simulation
