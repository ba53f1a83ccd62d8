#include "simulation/page_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace quentravolis::simulation {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

TEST(PageState, TakesEachSettingItsReaderTakes) {
  const PageState state = read_page_state(
      R"({"from":"link","fields":{"f":"14,2","t":"14.20","ground":"average","height":" 33 ","hu":"ft","wire":"2.0",)"
      R"("metal":"aluminium","ins":"custom","imm":"0.8","ier":"2.3",)"
      R"("au":"cm","allow":"15","basis":"printed","long":"3"}})");
  EXPECT_TRUE(state.notes.empty()) << state.notes.front();
  // In the keys' order, each value after its unit; the target and the
  // wire as the page's own controls write them.
  EXPECT_EQ(state.values, (Values{{"f", "14,2"}, {"t", "14.2"}, {"ground", "average"}, {"hu", "ft"}, {"height", " 33 "},
                                  {"wire", "2"}, {"metal", "aluminium"}, {"imm", "0.8"}, {"ier", "2.3"}, {"ins", "custom"},
                                  {"au", "cm"}, {"allow", "15"}, {"basis", "printed"}, {"long", "3"}}));
}

// Each value a link may carry that its reader refuses: left out, with the
// reader's own reason, and nothing else lost.
TEST(PageState, LeavesOutWhatItsReaderRefusesWithAWord) {
  const struct {
    const char* fields;
    const char* note;
  } rows[] = {
      {R"({"height":"ten"})", "From the link: The height \u201cten\u201d is not a number of feet: type one, such as 33; the page's own setting stays."},
      {R"({"height":"-3"})", "From the link: The height \u201c-3\u201d is not above the ground: type more than 0 feet, such as 33; the page's own setting stays."},
      {R"({"ground":"swamp"})", "From the link: no ground is named \u201cswamp\u201d; the page's own setting stays."},
      {R"({"hu":"furlongs"})", "From the link: no unit of height is named \u201cfurlongs\u201d; the page's own setting stays."},
      {R"({"wire":"3"})", "From the link: no wire of \u201c3\u201d mm is offered; the page's own setting stays."},
      {R"({"metal":"gold"})", "From the link: no metal is named \u201cgold\u201d; the page's own setting stays."},
      {R"({"ins":"tape"})", "From the link: no insulation named \u201ctape\u201d; the page's own setting stays."},
      // A custom sheath's figures refused leave the sheath out too, in one sentence.
      {R"({"ins":"custom","imm":"9","ier":"3"})", nullptr},
      {R"({"ins":"custom","imm":"0.5","ier":"many"})",
       "From the link: The insulation's permittivity \u201cmany\u201d is not a number: type one, such as 3.5; the page's own setting stays."},
      {R"({"imm":"thick","ier":"3"})", nullptr},
      {R"({"t":"0"})", "From the link: the target \u201c0\u201d is no frequency; the page's own setting stays."},
      {R"({"t":"1e999"})", "From the link: the target \u201c1e999\u201d is no frequency; the page's own setting stays."},
      {R"({"allow":"-2"})", nullptr},
      {R"({"au":"yards"})", "From the link: no unit of the allowance is named \u201cyards\u201d; the page's own setting stays."},
      {R"({"f":"14.2\u0007"})", "From the link: the frequency holds control characters; the page's own setting stays."},
      {R"({"basis":"guess"})", "From the link: the cut list is cut from no design named \u201cguess\u201d; the page's own setting stays."},
      {R"({"long":"9"})", nullptr},
      {R"({"zz":"1"})", "From the link: \u201czz\u201d is no setting of this page; the page's own setting stays."},
      {R"({"height":33})", "From the link: the setting height is not a text; the page's own setting stays."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fields);
    const PageState state = read_page_state(std::string(R"({"from":"link","fields":)") + row.fields + "}");
    EXPECT_TRUE(state.values.empty());
    ASSERT_EQ(state.notes.size(), 1u);
    if (row.note) {
      EXPECT_EQ(state.notes[0], row.note);
    }
  }
  const PageState mixed = read_page_state(R"({"from":"storage","fields":{"f":"7.1","height":"ten","hu":"m"}})");
  EXPECT_EQ(mixed.values, (Values{{"f", "7.1"}, {"hu", "m"}}));
  ASSERT_EQ(mixed.notes.size(), 1u);
  EXPECT_EQ(mixed.notes[0].rfind("From the page's storage: The height", 0), 0u) << mixed.notes[0];
  const PageState long_text = read_page_state(R"({"fields":{"f":")" + std::string(1000, '1') + R"("}})");
  EXPECT_TRUE(long_text.values.empty());
  EXPECT_EQ(long_text.notes.at(0), "From the link: the frequency is longer than 64 characters; the page's own setting stays.");
}

TEST(PageState, AnUnreadableStateIsOneWordAndNothingTaken) {
  for (const char* json : {"", "[]", "{\"fields\":[]}", "{\"fields\":{\"f\":\"1\"}", "\xff"}) {
    const PageState state = read_page_state(json);
    EXPECT_TRUE(state.values.empty()) << json;
    EXPECT_EQ(state.notes, std::vector<std::string>{"From the link: its settings cannot be read; the page's own setting stays."}) << json;
  }
}

TEST(PageState, KeepsTheNewestFiveOfEachDesignWithinTwoMegabytes) {
  std::vector<StoredSweep> sweeps;
  for (int at = 0; at < 7; ++at) sweeps.push_back({"14.2", 1000, 1e12 + at});
  sweeps.push_back({"7.1", 1000, 1e12 - 5});
  EXPECT_EQ(sweeps_kept(sweeps), (std::vector<std::size_t>{2, 3, 4, 5, 6, 7}));
  // A large newest sweep pushes the older out of the 2 MB; one larger than
  // all of it is never kept.
  const std::vector<StoredSweep> large = {{"a", 1.5e6, 1}, {"b", 0.4e6, 2}, {"a", 1.2e6, 3}, {"c", 3e6, 4}};
  EXPECT_EQ(sweeps_kept(large), (std::vector<std::size_t>{1, 2}));
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(sweeps_kept(std::vector<StoredSweep>{{"a", nan, 1}, {"a", 10, nan}, {"a", -1, 2}, {"a", 10, 3}}),
            (std::vector<std::size_t>{3}));
}

}  // namespace
}  // namespace quentravolis::simulation
