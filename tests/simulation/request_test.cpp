// The page's requests read into typed options: the whole of JSON read, a
// field refused by its name when it is unknown or of the wrong type.
#include "simulation/request.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace quentravolis::simulation {
namespace {

std::string fault_of(const char* json) {
  const auto read = read_case_request(json);
  return std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "read";
}

TEST(Request, RefusesByName) {
  const struct {
    const char* json;
    const char* fault;
  } rows[] = {
      {R"({"typed":"14.2","heigth_m":10})", "no field named heigth_m in the request"},
      {R"({"ground":"average","height_m":"10"})", "height_m must be a number"},
      {R"({"ground":"average","height_m":null})", "height_m must be a number"},
      {R"({"typed":14.2})", "typed must be a string"},
      {R"({"centre":"false"})", "centre must be true or false"},
      {R"({"sweep_count":20.5})", "sweep_count must be a whole number"},
      {R"({"sweep_count":1e10})", "sweep_count must be a whole number"},
      {R"({"wires":[1,2,3],"design_mhz":14})", "wires must be an object"},
      {R"({"wires":{"leg_m":5,"director_m":9.6,"spacing_m":3,"radius_m":1},"design_mhz":14})",
       "no field named radius_m in wires"},
      {R"({"wires":{"leg_m":5,"director_m":9.6},"design_mhz":14})", "wires take leg_m, director_m and spacing_m"},
      {R"({"wires":{"leg_m":5,"director_m":9.6,"spacing_m":3}})", "wires and design_mhz go together"},
      {R"({"ground":"wet"})", "no ground named wet"},
      {R"({"ground":"good"})", "over ground give one height, height_m or height_wavelengths"},
      {R"({"ground":"good","height_m":10,"height_wavelengths":0.5})",
       "over ground give one height, height_m or height_wavelengths"},
      {R"(["typed"])", "the request must be an object"},
      // Not JSON at all: where, and why.
      {R"({"typed":"14.2",})", "not JSON at byte 16: a member's name was due"},
      {R"({"typed":"14.2"} x)", "not JSON at byte 17: more after the value"},
      {R"({"typed":"14.2","typed":"7.1"})", "not JSON at byte 29: a second field named typed"},
      {R"({"height_m":1e999})", "not JSON at byte 17: 1e999 is too large"},
      {R"({"height_m":01})", "not JSON at byte 13: ',' or '}' was due"},
      {R"({"typed":"\x"})", "not JSON at byte 12: no escape \\x"},
      {R"({"typed":"\ud800"})", "not JSON at byte 16: a high surrogate without its low one"},
      {"{\"typed\":\"14.2\n\"}", "not JSON at byte 15: a control character in a string"},
      {R"({"typed":"14.2)", "not JSON at byte 14: a string without its closing quote"},
      {"", "not JSON at byte 0: the text ends where a value was due"},
      {R"([[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]])", "not JSON at byte 33: nested too deep"},
  };
  for (const auto& row : rows) EXPECT_EQ(fault_of(row.json), row.fault) << row.json;
}

TEST(Request, ReadsThePagesRequest) {
  const auto read = read_case_request(
      R"({"typed":"14.2\u00b0 \"q\"\\","ground":"average","height_m":10.5,"diameter_mm":4,)"
      R"("sweep_from_percent":-10,"sweep_step_percent":0.1,"sweep_count":201,"centre":false,"target_mhz":14.25})");
  ASSERT_TRUE(std::holds_alternative<CaseRequest>(read)) << std::get<std::string>(read);
  const CaseRequest& request = std::get<CaseRequest>(read);
  EXPECT_EQ(request.typed, "14.2\xc2\xb0 \"q\"\\");
  EXPECT_FALSE(request.beam);
  EXPECT_EQ(request.options.ground, Ground::average);
  EXPECT_EQ(request.options.height_m, 10.5);
  EXPECT_FALSE(request.options.height_wavelengths);
  EXPECT_EQ(request.options.diameter_mm, 4);
  EXPECT_EQ(request.options.sweep_from_percent, -10);
  EXPECT_EQ(request.options.sweep_step_percent, 0.1);
  EXPECT_EQ(request.options.sweep_count, 201);
  EXPECT_FALSE(request.options.centre);
  EXPECT_EQ(request.options.target_mhz, 14.25);
}

// The nested wires with more of the request after them: each field of the
// request is its own, not the first match in the text.
TEST(Request, ReadsWiresBeforeOtherFields) {
  const auto read = read_case_request(
      R"({"wires":{"leg_m":5.1,"director_m":9.8,"spacing_m":3.2},"design_mhz":14.2,)"
      R"("limits":{"leg_m":1},"ground":"free"})");
  EXPECT_EQ(std::get<std::string>(read), "no field named limits in the request");
  const auto wires = read_case_request(
      R"({"wires":{"leg_m":5.1,"director_m":9.8,"spacing_m":3.2},"typed":"}","design_mhz":14.2,"diameter_mm":1})");
  ASSERT_TRUE(std::holds_alternative<CaseRequest>(wires)) << std::get<std::string>(wires);
  const CaseRequest& request = std::get<CaseRequest>(wires);
  ASSERT_TRUE(request.beam);
  EXPECT_EQ(request.beam->design_mhz, 14.2);
  EXPECT_EQ(request.beam->wires.leg_m, 5.1);
  EXPECT_EQ(request.beam->wires.director_m, 9.8);
  EXPECT_EQ(request.beam->wires.spacing_m, 3.2);
  EXPECT_EQ(request.options.diameter_mm, 1);
  EXPECT_EQ(request.typed, "}");
}

TEST(Request, ReadsTheWholeOfJson) {
  const auto read = read_json(R"( {"a":[1,-0.5e1,true,false,null,"\ud83d\ude00\/\t"],"b":{}} )");
  ASSERT_TRUE(std::holds_alternative<JsonValue>(read)) << std::get<std::string>(read);
  const JsonValue& list = std::get<JsonValue>(read).members.at("a");
  ASSERT_EQ(list.items.size(), 6u);
  EXPECT_EQ(list.items[1].number, -5);
  EXPECT_TRUE(list.items[2].boolean);
  EXPECT_EQ(list.items[4].kind, JsonValue::Kind::null);
  EXPECT_EQ(list.items[5].text, "\xf0\x9f\x98\x80/\t");
}

TEST(Request, ReadsTheYardsFields) {
  const auto read = read_yard_request(R"({"typed":"14.2","allowance_m":0.1524,"measured_mhz":14.38,"target_mhz":14.2})");
  ASSERT_TRUE(std::holds_alternative<YardRequest>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<YardRequest>(read).allowance_m, 0.1524);
  EXPECT_EQ(std::get<YardRequest>(read).measured_mhz, 14.38);
  EXPECT_EQ(std::get<std::string>(read_yard_request(R"({"typed":"14.2","allowance_in":6})")),
            "no field named allowance_in in the request");
  EXPECT_EQ(std::get<std::string>(read_yard_request(R"({"target_mhz":"14.2"})")), "target_mhz must be a number");
}

// A design's frequency stands for its typed text only as the single-precision
// value the program read.
TEST(YardRequest, DesignFrequencyAsTheProgramReadIt) {
  const auto read = read_yard_request(R"({"design_mhz":14.199999809265137,"allowance_m":0.1})");
  ASSERT_TRUE(std::holds_alternative<YardRequest>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<YardRequest>(read).design_mhz, 14.2f);
  EXPECT_FALSE(std::get<YardRequest>(read_yard_request(R"({"typed":"14.2"})")).design_mhz.has_value());
  for (const char* refused : {R"({"design_mhz":14.2})", R"({"design_mhz":1e39})", R"({"design_mhz":-1e300})"})
    EXPECT_EQ(std::get<std::string>(read_yard_request(refused)), "design_mhz must be a frequency the program reads") << refused;
  EXPECT_EQ(std::get<std::string>(read_yard_request(R"({"design_mhz":"14.2"})")), "design_mhz must be a number");
}

// The wire as bought: its metal by name, its sheath as figures the page
// models, both figures or neither.
TEST(Request, TheWireAsBought) {
  const struct {
    const char* json;
    const char* fault;
  } rows[] = {
      {R"({"metal":"steel"})", "no metal named steel"},
      {R"({"metal":3})", "metal must be a string"},
      {R"({"insulation_mm":0.5})", "insulation_mm and insulation_er go together"},
      {R"({"insulation_er":3.5})", "insulation_mm and insulation_er go together"},
      {R"({"insulation_mm":-1,"insulation_er":3.5})", "the insulation's thickness must be above 0 and at most 5 mm"},
      {R"({"insulation_mm":0.5,"insulation_er":0.5})", "the insulation's relative permittivity must be from 1 to 10"},
      {R"({"metal":"aluminium","insulation_mm":0,"insulation_er":1})", "read"},
      {R"({"metal":"copper-clad","insulation_mm":0.48,"insulation_er":5})", "read"},
  };
  for (const auto& row : rows) EXPECT_EQ(fault_of(row.json), row.fault) << row.json;
  const auto read = read_case_request(R"({"metal":"stainless","insulation_mm":1.27,"insulation_er":5.5})");
  ASSERT_TRUE(std::holds_alternative<CaseRequest>(read));
  const WireStock& wire = std::get<CaseRequest>(read).options.wire;
  EXPECT_EQ(wire.metal, Metal::stainless);
  EXPECT_EQ(wire.insulation.thickness_mm, 1.27);
  EXPECT_EQ(wire.insulation.permittivity, 5.5);
}

TEST(YardRequest, CarriedFactorWithinTwentyPerCent) {
  EXPECT_EQ(*std::get<YardRequest>(read_yard_request(R"({"carried_factor":0.973})")).carried_factor, 0.973);
  for (const char* json : {R"({"carried_factor":0.79})", R"({"carried_factor":1.21})", R"({"carried_factor":0})"})
    EXPECT_EQ(std::get<std::string>(read_yard_request(json)), "carried_factor must be from 0.8 to 1.2") << json;
}

}  // namespace
}  // namespace quentravolis::simulation
