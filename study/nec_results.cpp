// nec_results: the performance study's figures from nec2c's output files.
//
//   nec_results azimuth HEMISPHERE.out AZIMUTH
//       the gain around the horizon in free space, from phi 0 to 360
//   nec_results table TSV CASE.tsv...
//       the cases' rows (written by nec_case --tables) under one header
//   nec_results column NAME TSV
//       the named column of the one row of a case's TSV
//
// Every number has a fixed format, so the same outputs give the same bytes.
// A file that cannot be read, or an output that lacks what the study needs,
// is one line on standard error and status 1; a mistyped command status 2.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "simulation/nec_output.h"
#include "simulation/printf.h"

namespace {

namespace simulation = quentravolis::simulation;

constexpr int success = 0;
constexpr int failure = 1;
constexpr int usage = 2;


// A failure carried to main, which prints it.
struct Failed {
  std::string why;
};

using simulation::format;

std::variant<std::string, Failed> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return Failed{"cannot open " + path};
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return Failed{"cannot read " + path};
  return text;
}

std::optional<Failed> write_file(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) return Failed{"cannot write " + path};
  return std::nullopt;
}

std::variant<std::vector<simulation::FrequencyOutput>, Failed> read_output(const std::string& path) {
  auto text = read_file(path);
  if (auto* failed = std::get_if<Failed>(&text)) return *failed;
  auto read = simulation::read_nec_output(std::get<std::string>(text));
  if (auto* why = std::get_if<std::string>(&read)) return Failed{path + ": " + *why};
  return std::move(std::get<std::vector<simulation::FrequencyOutput>>(read));
}

// The one frequency of a hemisphere's output, with its main lobe.
struct Hemisphere {
  simulation::FrequencyOutput output;
  simulation::Gain lobe;
};

std::variant<Hemisphere, Failed> read_hemisphere(const std::string& path) {
  auto read = read_output(path);
  if (auto* failed = std::get_if<Failed>(&read)) return *failed;
  auto& frequencies = std::get<std::vector<simulation::FrequencyOutput>>(read);
  if (frequencies.size() != 1) return Failed{path + ": a hemisphere has one frequency"};
  const auto lobe = simulation::main_lobe(frequencies[0]);
  if (!lobe) return Failed{path + ": no radiation pattern"};
  return Hemisphere{std::move(frequencies[0]), *lobe};
}

// The gain around the horizon from phi 0, closed at 360 degrees for a polar
// plot. (Over ground the field vanishes at the horizon, nec2c leaves its
// polarization blank there, and the reader skips those rows.)
std::variant<std::string, Failed> azimuth(const simulation::FrequencyOutput& output) {
  const auto ahead = simulation::gain_toward(output, 90, 0);
  if (!ahead) return Failed{"no gain toward the director at the horizon"};
  std::string text;
  for (const simulation::Gain& gain : output.gains)
    if (gain.theta == 90) text += format("%.2f %.2f\n", gain.phi, gain.total_dbi);
  return text + format("360 %.2f\n", *ahead);
}

std::vector<std::string_view> split(std::string_view line, char at) {
  std::vector<std::string_view> parts;
  for (std::size_t end; (end = line.find(at)) != std::string_view::npos; line.remove_prefix(end + 1))
    parts.push_back(line.substr(0, end));
  parts.push_back(line);
  return parts;
}

// A case's TSV: the header and one row, each with its line break.
struct CaseTable {
  std::string header, row;
};

std::variant<CaseTable, Failed> read_case(const std::string& path) {
  auto text = read_file(path);
  if (auto* failed = std::get_if<Failed>(&text)) return *failed;
  const std::string& whole = std::get<std::string>(text);
  const std::size_t first_end = whole.find('\n');
  if (first_end == std::string::npos || whole.back() != '\n' || whole.find('\n', first_end + 1) != whole.size() - 1)
    return Failed{path + ": not a header and one row"};
  return CaseTable{whole.substr(0, first_end + 1), whole.substr(first_end + 1)};
}

// The cases' rows under their header, which they must share.
std::optional<Failed> write_table(const std::string& path, const std::vector<std::string>& cases) {
  std::string table;
  for (const std::string& name : cases) {
    auto read = read_case(name);
    if (auto* failed = std::get_if<Failed>(&read)) return *failed;
    const CaseTable& one = std::get<CaseTable>(read);
    if (table.empty()) table = one.header;
    if (table.compare(0, one.header.size(), one.header) != 0) return Failed{name + ": columns unlike the first case's"};
    table += one.row;
  }
  return write_file(path, table);
}

std::variant<std::string, Failed> column(const std::string& name, const std::string& path) {
  auto read = read_case(path);
  if (auto* failed = std::get_if<Failed>(&read)) return *failed;
  const CaseTable& one = std::get<CaseTable>(read);
  const auto names = split(std::string_view(one.header).substr(0, one.header.size() - 1), '\t');
  const auto values = split(std::string_view(one.row).substr(0, one.row.size() - 1), '\t');
  for (std::size_t at = 0; at < names.size() && at < values.size(); ++at)
    if (names[at] == name) return std::string(values[at]);
  return Failed{"no column " + name + " in " + path};
}

int complain(int status, const std::string& why) {
  std::fprintf(stderr, "nec_results: %s\n", why.c_str());
  return status;
}

int finish(const std::optional<Failed>& failed) { return failed ? complain(failure, failed->why) : success; }

int print(const std::variant<std::string, Failed>& text) {
  if (const auto* failed = std::get_if<Failed>(&text)) return complain(failure, failed->why);
  const std::string& line = std::get<std::string>(text);
  if (std::fputs(line.c_str(), stdout) < 0 || std::fflush(stdout) != 0) return complain(failure, "cannot write");
  return success;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const std::string command = words.empty() ? "" : words[0];
  const std::size_t given = words.size() - (words.empty() ? 0 : 1);
  if (command == "azimuth" && given == 2) {
    auto design = read_hemisphere(words[1]);
    if (auto* failed = std::get_if<Failed>(&design)) return complain(failure, failed->why);
    auto around = azimuth(std::get<Hemisphere>(design).output);
    if (auto* failed = std::get_if<Failed>(&around)) return complain(failure, words[1] + ": " + failed->why);
    return finish(write_file(words[2], std::get<std::string>(around)));
  }
  if (command == "table" && given >= 2) return finish(write_table(words[1], {words.begin() + 2, words.end()}));
  if (command == "column" && given == 2) {
    auto value = column(words[1], words[2]);
    if (auto* text = std::get_if<std::string>(&value)) *text += "\n";
    return print(value);
  }
  return complain(usage, "see the head of nec_results.cpp for its commands");
}
