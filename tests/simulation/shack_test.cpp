// The shack's answer: each number from outside refused in words, and a
// sweep taken at the rig end through 30 m of RG-58, made here by a model
// of the line written apart from the core's, referred back to the
// antenna's own impedance.
#include "simulation/shack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <variant>

#include "simulation/printf.h"
#include "simulation/request.h"

namespace quentravolis::simulation {
namespace {

using C = std::complex<double>;

// A stand-in for the beam's feed near 14.2 MHz: a series RLC resonant
// near 14.7 MHz, 51.5 − j50 Ω at 14.2 as the beam's is.
C antenna(double mhz) {
  const double w = 2 * std::numbers::pi * mhz * 1e6, w0 = 2 * std::numbers::pi * 14.669e6;
  const double l = 50.03 / (2 * std::numbers::pi * 14.2e6 * (1 - 14.669 * 14.669 / (14.2 * 14.2))) * -1;
  return {51.5, w * l - 1 / (w * (1 / (w0 * w0 * l)))};
}

std::string points_of(double from, double step, int count, bool at_rig) {
  std::string list = "[";
  for (int at = 0; at < count; ++at) {
    const double mhz = from + step * at;
    C z = antenna(mhz);
    if (at_rig) {
      // RG-58: 1.4 and 4.9 dB per 100 ft at 10 and 100 MHz as a √f + b f.
      const double a = (14 - 4.9) / (10 * (std::sqrt(10.0) - 1)), b = (1.4 - a * std::sqrt(10.0)) / 10;
      const double alpha = (a * std::sqrt(mhz) + b * mhz) / (20 / std::log(10.0)) / 30.48;
      const double beta = 2 * std::numbers::pi * mhz / (299.792458 * 0.66);
      const C gamma = (z - 50.0) / (z + 50.0) * std::exp(-2.0 * C{alpha, beta} * 30.0);
      z = 50.0 * (1.0 + gamma) / (1.0 - gamma);
    }
    list += format("%s[%.17g,%.17g,%.17g]", at ? "," : "", mhz, z.real(), z.imag());
  }
  return list + "]";
}

std::string request(const std::string& extra) {
  return "{\"sweep\":" + points_of(12.78, 0.071, 41, false) +
         ",\"figures_mhz\":14.2,\"target_mhz\":14.2,\"design_mhz\":14.2,\"minimum_mhz\":14.669" + extra + "}";
}

JsonValue answer_of(const std::string& text) {
  const auto read = read_json(shack_answer(text));
  EXPECT_TRUE(std::holds_alternative<JsonValue>(read));
  return std::get<JsonValue>(read);
}

std::string reason_of(const std::string& extra) {
  const JsonValue answer = answer_of(request(extra));
  if (answer.members.at("state").text != "refused") return "done";
  return answer.members.at("reason").text;
}

TEST(Shack, RefusesInWords) {
  const struct {
    const char* extra;
    const char* reason;
  } rows[] = {
      {R"(,"line":"rg58","length":"0","unit":"m")", "the line's length must be more than 0"},
      {R"(,"line":"rg58","length":"-30","unit":"m")", "the line's length must be more than 0"},
      {R"(,"line":"rg58","length":"thirty","unit":"m")", "The length \u201cthirty\u201d is not a number: type one"},
      {R"(,"line":"rg58","length":"30","unit":"yd")", "no unit named yd: ft or m"},
      {R"(,"line":"coax","length":"30")", "no line named coax"},
      {R"(,"line":"custom","z0":"0","vf":"0.66","loss_10":"1","loss_100":"3","length":"100")",
       "the line's Z0 must be more than 0\u00a0\u03a9"},
      {R"(,"line":"custom","z0":"50","vf":"1.2","loss_10":"1","loss_100":"3","length":"100")",
       "the velocity factor must be more than 0 and at most 1: nothing in a line travels faster than light"},
      {R"(,"line":"custom","z0":"50","vf":"0.66","loss_10":"-1","loss_100":"3","length":"100")",
       "a line's loss cannot be negative"},
      {R"(,"line":"custom","z0":"50","vf":"0.66","loss_100":"3","length":"100")",
       "The loss at 10 MHz \u201c\u201d is not a number: type one"},
      {R"(,"line":"rg58","length":"30","colour":"red")", "no field named colour in the request"},
      {R"(,"measured":[[14,50,0]],"measured_at":"rig")",
       "a sweep taken at the rig is referred to the antenna through a feed line: choose one"},
      {R"(,"measured":[[14,50,0],[13,50,0]])", "measured must rise in frequency from above 0 MHz"},
      {R"(,"measured":[[14,50]])", "measured must hold points of three numbers: MHz, R and X"},
      // 300 m of RG-58 loses some 33 dB there and back at 14 MHz.
      {R"(,"line":"rg58","length":"300","unit":"m","measured":[[14,50,0]],"measured_at":"rig")",
       "the line loses 32.9 dB there and back at 14 MHz, more than 10 dB: a sweep at the rig cannot be referred to the "
       "antenna through it"},
      {R"(,"line":"rg58","length":"30","unit":"m")", "done"},
      {R"(,"line":"none")", "done"},
  };
  for (const auto& row : rows) EXPECT_EQ(reason_of(row.extra), row.reason) << row.extra;
}

// A sweep taken at the rig through 30 m of RG-58 is referred back to the
// antenna's own impedance within 1 % at every point.
TEST(Shack, RigSweepReferredToTheAntenna) {
  const JsonValue answer = answer_of(request(R"(,"line":"rg58","length":"30","unit":"m","measured_at":"rig","measured":)" +
                                             points_of(12.5, 0.05, 80, true)));
  ASSERT_EQ(answer.members.at("state").text, "done");
  const auto& points = answer.members.at("measured").items;
  ASSERT_EQ(points.size(), 80u);
  for (const JsonValue& point : points) {
    const double mhz = point.items[0].number;
    const C expected = antenna(mhz), got{point.items[1].number, point.items[2].number};
    EXPECT_LT(std::abs(got - expected), 0.01 * std::abs(expected)) << mhz;
  }
}

// The yard's sweep taken at the rig, referred before its minimum is found:
// the stand-in's own, 1.03 at 14.669 MHz, where the rig sees 1.02 on the
// lossy line; and refused through a line that hides the antenna.
TEST(Shack, RigSweepMinimumAtTheFeed) {
  const auto refer = [](const std::string& line) {
    return std::get<JsonValue>(read_json(refer_answer("{\"points\":" + points_of(12.5, 0.05, 80, true) +
                                                      ",\"target_mhz\":14.2" + line + "}")));
  };
  const JsonValue referred = refer(R"(,"line":"rg58","length":"30","unit":"m")");
  ASSERT_EQ(referred.members.at("state").text, "done");
  EXPECT_NEAR(referred.members.at("minimum").members.at("mhz").number, 14.669, 0.002);
  EXPECT_NEAR(referred.members.at("minimum").members.at("swr").number, 51.5 / 50, 0.002);
  EXPECT_EQ(referred.members.at("at_rig").items.size(), 80u);
  EXPECT_EQ(referred.members.at("words").text.rfind("Referred to the feed through 30 m of RG-58: ", 0), 0u);
  EXPECT_EQ(refer(R"(,"line":"rg58","length":"300","unit":"m")").members.at("reason").text.rfind("the line loses", 0), 0u);
  EXPECT_EQ(refer("").members.at("reason").text,
            "a sweep taken at the rig is referred to the antenna through a feed line: choose one");
}

// The stand-in's SWR at the rig through 30 m of RG-58, [[MHz, SWR], ...]:
// what an SWR meter or an analyser's SWR-only export gives.
std::string swr_points_at_rig(double from, double step, int count) {
  std::string list = "[";
  for (int at = 0; at < count; ++at) {
    const double mhz = from + step * at;
    const auto read = read_json("{\"p\":" + points_of(mhz, 1, 1, true) + "}");
    const JsonValue& point = std::get<JsonValue>(read).members.at("p").items[0];
    const C z{point.items[1].number, point.items[2].number};
    const double rho = std::abs((z - 50.0) / (z + 50.0));
    list += format("%s[%.17g,%.17g]", at ? "," : "", mhz, (1 + rho) / (1 - rho));
  }
  return list + "]";
}

// An SWR without phase taken at the rig is referred by the loss alone: on
// the 50 ohm line each point keeps its frequency and gets the antenna's
// own SWR back, so the minimum is the stand-in's 1.03 at 14.669 MHz, not
// the rig's lower reading; a typed reading's frequency stays and the words
// say why; a line of another Z0, or too lossy, is refused in words.
TEST(Shack, SwrAloneReferredByTheLoss) {
  const auto refer = [](const std::string& extra) {
    return std::get<JsonValue>(read_json(refer_answer("{\"target_mhz\":14.2" + extra + "}")));
  };
  const std::string rg58 = R"(,"line":"rg58","length":"30","unit":"m")";
  const JsonValue swept = refer(",\"points\":" + swr_points_at_rig(12.5, 0.05, 80) + rg58);
  ASSERT_EQ(swept.members.at("state").text, "done");
  EXPECT_EQ(swept.members.at("referred").text, "loss");
  const auto& points = swept.members.at("points").items;
  ASSERT_EQ(points.size(), 80u);
  for (const JsonValue& point : points) {
    const double mhz = point.items[0].number;
    const C z = antenna(mhz);
    const double rho = std::abs((z - 50.0) / (z + 50.0));
    EXPECT_NEAR(point.items[3].number, (1 + rho) / (1 - rho), 1e-9 * (1 + rho) / (1 - rho)) << mhz;
    EXPECT_EQ(point.items[1].kind, JsonValue::Kind::null) << mhz;
  }
  EXPECT_NEAR(swept.members.at("minimum").members.at("mhz").number, 14.669, 0.002);
  EXPECT_NEAR(swept.members.at("minimum").members.at("swr").number, 51.5 / 50, 0.002);
  EXPECT_LT(swept.members.at("at_rig").items[0].items[1].number, points[0].items[3].number);
  EXPECT_EQ(swept.members.at("words").text.rfind("Referred to the feed by the loss alone of 30 m of RG-58 (an SWR without phase", 0),
            0u);

  const JsonValue typed = refer(R"(,"reading_mhz":14.1)" + rg58);
  ASSERT_EQ(typed.members.at("state").text, "done");
  EXPECT_EQ(typed.members.at("mhz").number, 14.1);
  EXPECT_EQ(typed.members.at("referred").text, "loss");
  EXPECT_NE(typed.members.at("words").text.find("does not move the lowest, so it stays at 14.1 MHz"), std::string::npos);

  const struct {
    std::string extra;
    const char* reason;
  } refused[] = {
      {R"(,"reading_mhz":14.1,"line":"window450","length":"30","unit":"m")", "an SWR without phase"},
      {R"(,"reading_mhz":14.1,"line":"rg58","length":"300","unit":"m")", "the line loses 33.0 dB there and back at 14.1 MHz"},
      {",\"points\":[[14,0.9]]" + rg58, "an SWR of 0.9 at 14 MHz is below 1"},
      // 30 m of RG-58 lets back at most |Γ| 0.78 at 14 MHz: SWR 8.
      {",\"points\":[[14,9]]" + rg58, "an SWR of 9.00 at the rig at 14 MHz is more than RG-58 lets back"},
      {",\"points\":[[14,1.5],[13,1.5]]" + rg58, "points must rise in frequency"},
  };
  for (const auto& row : refused)
    EXPECT_EQ(refer(row.extra).members.at("reason").text.rfind(row.reason, 0), 0u) << row.extra << ": "
                                                                                    << refer(row.extra).members.at("reason").text;
}

// A feed on the hairpin's circle, 25 − j25 Ω, gets the hairpin's row: the
// coil across the feed of 50 / ω, 0.560 µH at 14.2 MHz, loaded Q 1, SWR 1;
// off the circle, the row says why not and there is no hairpin among them.
TEST(Shack, HairpinRowOnTheCircle) {
  const auto match_of = [](const char* sweep) {
    const JsonValue answer = answer_of(std::string("{\"sweep\":") + sweep +
                                       ",\"figures_mhz\":14.2,\"target_mhz\":14.2,\"design_mhz\":14.2,\"minimum_mhz\":14.2}");
    return answer.members.at("match");
  };
  const JsonValue on = match_of("[[14.1,25,-25],[14.2,25,-25],[14.3,25,-25]]");
  EXPECT_EQ(on.members.at("hairpin").text, "");
  const JsonValue& hairpin = on.members.at("rows").items.back();
  ASSERT_EQ(hairpin.members.at("kind").text, "hairpin");
  EXPECT_EQ(hairpin.members.at("l_uh").number, 0.56);
  EXPECT_NEAR(hairpin.members.at("q").number, 1, 1e-12);
  EXPECT_NEAR(hairpin.members.at("swr_target").number, 1, 1e-9);
  EXPECT_EQ(hairpin.members.at("parts").text, "0.56 \u00b5H across the line");
  const JsonValue off = match_of("[[14.1,51.5,-50],[14.2,51.5,-50],[14.3,51.5,-50]]");
  EXPECT_EQ(off.members.at("hairpin").text.rfind("a hairpin, a coil across the feed alone", 0), 0u);
  for (const JsonValue& row : off.members.at("rows").items) EXPECT_NE(row.members.at("kind").text, "hairpin");
}

// The figures at the rig end through 30 m of RG-58, and the series match.
TEST(Shack, FiguresAtTheRig) {
  const JsonValue answer = answer_of(request(R"(,"line":"rg58","length":"98.4252","unit":"ft")"));
  ASSERT_EQ(answer.members.at("state").text, "done");
  const JsonValue& at = answer.members.at("at");
  EXPECT_NEAR(at.members.at("mhz").number, 14.2, 1e-12);
  EXPECT_GT(at.members.at("line_loss_db").number, at.members.at("matched_loss_db").number);
  EXPECT_LT(at.members.at("swr50").number, 2.59);
  EXPECT_EQ(answer.members.at("rig").items.size(), 41u);
  const JsonValue& rows = answer.members.at("match").members.at("rows");
  ASSERT_EQ(rows.items.size(), 3u);
  EXPECT_EQ(rows.items[0].members.at("kind").text, "series-l");
  EXPECT_NEAR(rows.items[0].members.at("l_uh").number, 0.561, 1e-12);
  EXPECT_EQ(rows.items[1].members.at("kind").text, "l-network-1");
  EXPECT_NEAR(rows.items[1].members.at("swr_target").number, 1, 1e-9);
  EXPECT_EQ(answer.members.at("smith").members.at("marks").items.size(), 2u);
}

}  // namespace
}  // namespace quentravolis::simulation
