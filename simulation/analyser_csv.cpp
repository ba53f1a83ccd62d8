#include "simulation/analyser_csv.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "simulation/file_text.h"
#include "simulation/joined.h"

namespace quentravolis::simulation {
namespace {

constexpr double not_measured = std::numeric_limits<double>::quiet_NaN();
// A CSV names no reference; the analysers' programs export S11 against the
// 50 ohms they calibrate to.
constexpr double reference_ohms = 50;
// The same bound as a Touchstone file's: 10,001 points with every column an
// analyser's program writes stay far below it.
constexpr double largest_file_bytes = 10 * 1024 * 1024;

// What a column holds, as its header names it.
enum class Role { frequency, resistance, reactance, real, imaginary, swr, other };

// What a data line's values are read as.
enum class Reads { impedance, reflection, swr };

struct Column {
  Role role = Role::other;
  double mhz_per_unit = 0;  // a frequency column's, 0 where its name says none
  std::string name;
};

struct Layout {
  std::size_t columns = 0;  // values a data line has
  std::size_t frequency = 0, first = 0, second = 0;  // second unused when Reads::swr
  Reads reads = Reads::impedance;
  double mhz_per_unit = 0;  // 0: taken from the first frequency
  std::size_t header = 0;   // its line, 0 for a file without one
  std::string read_as, ignored;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A field without its blanks and the double quotes a spreadsheet puts
// around it.
std::string_view bare(std::string_view field) {
  field = trimmed(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = trimmed(field.substr(1, field.size() - 2));
  return field;
}

// The separator of a line: a semicolon, a comma or a tab where it holds
// one, in that order (a semicolon's file may write decimal commas); blanks
// otherwise, '\0' here.
char separator_of(std::string_view line) {
  for (const char c : {';', ',', '\t'})
    if (line.find(c) != std::string_view::npos) return c;
  return '\0';
}

// The line's fields; the one empty field after a separator that ends the
// line, as some programs write every value followed by one, is none.
std::vector<std::string_view> fields_of(std::string_view line, char separator) {
  std::vector<std::string_view> found;
  if (separator == '\0') {
    std::size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && blank(line[at])) ++at;
      const std::size_t start = at;
      while (at < line.size() && !blank(line[at])) ++at;
      if (at > start) found.push_back(line.substr(start, at - start));
    }
    return found;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = line.find(separator, start)) != std::string_view::npos; start = end + 1)
    found.push_back(bare(line.substr(start, end - start)));
  found.push_back(bare(line.substr(start)));
  if (found.size() > 1 && found.back().empty()) found.pop_back();
  return found;
}

// The lowercase runs of letters and digits of a header's name: "S11_Real"
// gives s11 and real, "#Frequency(MHz)" frequency and mhz.
std::vector<std::string> tokens_of(std::string_view name) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char c : lower(name)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      token += c;
    } else if (!token.empty()) {
      tokens.push_back(token);
      token.clear();
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

bool any_of(const std::vector<std::string>& tokens, std::initializer_list<const char*> names) {
  for (const std::string& token : tokens)
    for (const char* name : names)
      if (token == name) return true;
  return false;
}

double mhz_per_unit_named(const std::vector<std::string>& tokens) {
  for (const std::string& token : tokens) {
    if (token == "hz") return 1e-6;
    if (token == "khz") return 1e-3;
    if (token == "mhz") return 1;
    if (token == "ghz") return 1e3;
  }
  return 0;
}

bool digits_only(const std::string& token) { return token.find_first_not_of("0123456789") == std::string::npos; }

// A column as its header names it. Another port's parameter (S21, ...) and
// an SWR on another line than 50 ohms say nothing of the feed on 50 ohms.
Column column_named(std::string_view name) {
  const auto tokens = tokens_of(name);
  Column column{Role::other, mhz_per_unit_named(tokens), std::string(name)};
  const bool frequency_words = any_of(tokens, {"stimulus", "f"}) ||
                               (!tokens.empty() && tokens.front().rfind("freq", 0) == 0);
  if (frequency_words || (tokens.size() == 1 && column.mhz_per_unit != 0)) {
    column.role = Role::frequency;
    return column;
  }
  for (const std::string& token : tokens) {
    const bool parameter = token.size() == 3 && token[0] == 's' && digits_only(token.substr(1));
    if ((parameter && token != "s11") || (digits_only(token) && token != "50")) return column;
  }
  const bool impedance = any_of(tokens, {"z"});
  if (any_of(tokens, {"swr", "vswr"})) column.role = Role::swr;
  else if (any_of(tokens, {"r", "rs", "rseries", "resistance"})) column.role = Role::resistance;
  else if (any_of(tokens, {"x", "xs", "xseries", "reactance"})) column.role = Role::reactance;
  else if (any_of(tokens, {"real", "re"})) column.role = impedance ? Role::resistance : Role::real;
  else if (any_of(tokens, {"imaginary", "imag", "im"})) column.role = impedance ? Role::reactance : Role::imaginary;
  return column;
}

std::optional<std::size_t> first_of(const std::vector<Column>& columns, Role role) {
  for (std::size_t at = 0; at < columns.size(); ++at)
    if (columns[at].role == role) return at;
  return std::nullopt;
}

// The columns not read, named, for the page to say.
std::string unread_columns(const std::vector<Column>& columns, const Layout& layout) {
  std::string names;
  std::size_t count = 0;
  for (std::size_t at = 0; at < columns.size(); ++at) {
    const bool read = at == layout.frequency || at == layout.first || (layout.reads != Reads::swr && at == layout.second);
    if (read || columns[at].name.empty()) continue;
    names += joined({names.empty() ? "" : ", ", quoted(columns[at].name)});
    ++count;
  }
  if (count == 0) return "";
  return joined({count == 1 ? "the column " : "the columns ", names});
}

// A line of words that names a frequency column: the layout it gives, none
// for a line that names none (a program's preamble), or why a header that
// names a frequency names nothing of the feed.
std::variant<std::optional<Layout>, std::string> header_layout(std::string_view line, std::size_t number) {
  std::vector<Column> columns;
  for (const auto field : fields_of(line, separator_of(line))) columns.push_back(column_named(field));
  const auto frequency = first_of(columns, Role::frequency);
  if (!frequency) return std::optional<Layout>{};
  Layout layout;
  layout.columns = columns.size();
  layout.frequency = *frequency;
  layout.mhz_per_unit = columns[*frequency].mhz_per_unit;
  layout.header = number;
  const auto r = first_of(columns, Role::resistance), x = first_of(columns, Role::reactance);
  const auto re = first_of(columns, Role::real), im = first_of(columns, Role::imaginary);
  const auto swr = first_of(columns, Role::swr);
  if (r && x) {
    layout.reads = Reads::impedance, layout.first = *r, layout.second = *x;
  } else if (re && im) {
    layout.reads = Reads::reflection, layout.first = *re, layout.second = *im;
    layout.read_as = "S11 as against 50 \u03a9, which a CSV file does not say";
  } else if (swr) {
    layout.reads = Reads::swr, layout.first = *swr, layout.second = *swr;
  } else {
    return line_said(number, "the header names no R and X, no S11 real and imaginary, and no SWR: nothing of the feed");
  }
  layout.ignored = unread_columns(columns, layout);
  return std::optional<Layout>{layout};
}

// The layouts that write no header, by their count of values: frequency
// and SWR; frequency, R and X (RigExpert's analysers, AntScope); the
// AIM4170's nine, frequency, SWR, R, X, |Z|, its angle, the reflection, the
// return loss and the power reflected. Their frequencies are in MHz.
std::variant<Layout, std::string> headerless_layout(std::size_t count, std::size_t number) {
  Layout layout;
  layout.columns = count;
  layout.mhz_per_unit = 1;
  if (count == 2) {
    layout.reads = Reads::swr, layout.first = 1, layout.second = 1;
    layout.read_as = "without a header, as the frequency in MHz and the SWR";
  } else if (count == 3) {
    layout.first = 1, layout.second = 2;
    layout.read_as = "without a header, as the frequency in MHz, R and X";
  } else if (count == 9) {
    layout.first = 2, layout.second = 3;
    layout.read_as = "without a header, as the frequency in MHz, the SWR, R and X";
    layout.ignored = "columns 5 to 9";
  } else {
    return line_said(number, joined({std::to_string(count), " values and no header naming the columns: ",
                                     "export the sweep with its header, or as .s1p"}));
  }
  return layout;
}

// A value of the file as a number, the decimal comma of a semicolon's file
// read as a point, or why it is none; `column` names it where it is empty.
std::variant<double, std::string> value_on(std::string_view word, char separator, std::string_view column,
                                           std::size_t line, std::string& written) {
  if (word.empty()) return line_said(line, joined({"no value in the column ", quoted(column)}));
  written.assign(word);
  if (separator == ';')
    for (char& c : written)
      if (c == ',') c = '.';
  if (!decimal_syntax(written)) return line_said(line, joined({quoted(word), " is not a number"}));
  const auto value = decimal_number(written);
  if (!value) return line_said(line, overflows(word));
  return *value;
}

std::string column_name(const std::vector<std::string_view>& header, std::size_t at, const char* otherwise) {
  return at < header.size() && !header[at].empty() ? std::string(header[at]) : otherwise;
}

struct Reader {
  Layout layout;
  std::vector<std::string_view> header;  // the header's names, for a reason
  MeasuredFile file;
  // The data's own, from its first line: AntScope heads its commas with a
  // header of semicolons.
  std::optional<char> separator;

  std::optional<std::string> take(std::string_view content, std::size_t number) {
    if (!separator) separator = separator_of(content);
    const auto values = fields_of(content, *separator);
    if (values.size() != layout.columns)
      return line_said(number, joined({std::to_string(values.size()), values.size() == 1 ? " value" : " values",
                                       layout.header != 0 ? ", where the header on line " + std::to_string(layout.header) +
                                                                " names " + std::to_string(layout.columns)
                                                          : ", where the lines before have " + std::to_string(layout.columns)}));
    std::string written;
    const auto frequency = value_on(values[layout.frequency], *separator, column_name(header, layout.frequency, "frequency"),
                                    number, written);
    if (const auto* why = std::get_if<std::string>(&frequency)) return *why;
    if (layout.mhz_per_unit == 0) take_unit(std::get<double>(frequency));
    const double mhz = std::get<double>(frequency) * layout.mhz_per_unit;
    if (!std::isfinite(mhz)) return line_said(number, overflows(values[layout.frequency]));
    if (!(mhz > 0)) return line_said(number, joined({mhz_text(mhz), " is not a frequency of a sweep: they lie above 0 MHz"}));
    const double rounding = half_last_digit(written) * layout.mhz_per_unit;
    const auto& points = file.points;
    if (!points.empty() && !(mhz > points.back().mhz))
      return line_said(number, joined({mhz_text(mhz), " does not lie above the ", mhz_text(points.back().mhz), " of line ",
                                       std::to_string(points.back().line), ": a sweep's frequencies increase"}));
    const auto a = value_on(values[layout.first], *separator, column_name(header, layout.first, "second"), number, written);
    if (const auto* why = std::get_if<std::string>(&a)) return *why;
    std::optional<MeasuredPoint> point;
    if (layout.reads == Reads::swr) {
      const double swr = std::get<double>(a);
      if (!(swr >= 1)) return line_said(number, joined({quoted(values[layout.first]), " is an SWR below 1: no SWR is"}));
      point = MeasuredPoint{mhz, not_measured, not_measured, swr};
    } else {
      const auto b = value_on(values[layout.second], *separator, column_name(header, layout.second, "third"), number, written);
      if (const auto* why = std::get_if<std::string>(&b)) return *why;
      if (layout.reads == Reads::impedance) {
        if (std::get<double>(a) < 0)
          return line_said(number, joined({quoted(values[layout.first]), " is a negative resistance: a feed's is 0 or more"}));
        point = feed_of_impedance(mhz, std::get<double>(a), std::get<double>(b));
      } else {
        point = feed_of_reflection(mhz, {std::get<double>(a), std::get<double>(b)}, reference_ohms);
      }
      if (!point) return line_said(number, "the impedance of these values overflows: no measurement is so large");
    }
    point->line = number;
    point->mhz_rounding = rounding;
    file.points.push_back(*point);
    return std::nullopt;
  }

  // A header that names no unit, and the layouts without one: values above
  // 100,000 are hertz (no analyser sweeps a beam at 100 GHz), others MHz.
  void take_unit(double first) {
    const bool hertz = first >= 1e5;
    layout.mhz_per_unit = hertz ? 1e-6 : 1;
    if (layout.header == 0) return;
    const char* unit = hertz ? "the frequencies as hertz" : "the frequencies as MHz";
    layout.read_as = joined({unit, ", which the header does not name", layout.read_as.empty() ? "" : "; ", layout.read_as});
  }
};

// A line the file's program marks as a comment or a heading: '!' (Touchstone's
// and several analysers'), '#' (AntScope's header) or '%'.
bool marked(std::string_view content) { return !content.empty() && (content[0] == '!' || content[0] == '#' || content[0] == '%'); }

}  // namespace

std::variant<MeasuredFile, std::string> read_analyser_csv(std::string_view text) {
  // A spreadsheet saves its CSV after a byte-order mark.
  if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
  if (text.find_first_not_of(" \t\f\v\r\n") == std::string_view::npos) return "the file is empty";
  if (binary(text)) return "the file holds binary bytes, not the text of a CSV file";
  std::optional<Reader> reader;
  std::vector<std::string_view> names;
  for (const auto& [number, line] : text_lines(text)) {
    std::string_view content = trimmed(line);
    if (content.empty()) continue;
    const bool comment = marked(content);
    if (comment) content = trimmed(content.substr(1));
    if (reader) {
      if (comment) continue;
      if (const auto why = reader->take(content, number)) return *why;
      continue;
    }
    const auto fields = fields_of(content, separator_of(content));
    if (!fields.empty() && decimal_syntax(fields[0]) && !comment) {
      // Data before any header: a layout that writes none.
      auto layout = headerless_layout(fields.size(), number);
      if (const auto* why = std::get_if<std::string>(&layout)) return *why;
      reader = Reader{std::get<Layout>(layout), {}, {}, {}};
      if (const auto why = reader->take(content, number)) return *why;
      continue;
    }
    auto header = header_layout(content, number);
    if (const auto* why = std::get_if<std::string>(&header)) return *why;
    if (auto& layout = std::get<std::optional<Layout>>(header)) {
      reader = Reader{*layout, fields, {}, {}};
      continue;
    }
    if (comment) continue;
    return line_said(number, joined({quoted(fields.empty() ? content : fields[0]),
                                     " is not a number, and the line names no frequency column: not an analyser's sweep"}));
  }
  if (!reader) return "no header naming a frequency column, and no line of data: not an analyser's sweep";
  MeasuredFile& file = reader->file;
  if (file.points.size() < 3)
    return joined({"the file has ", std::to_string(file.points.size()), file.points.size() == 1 ? " point" : " points",
                   "; a sweep needs at least 3"});
  file.impedance = reader->layout.reads != Reads::swr;
  file.ignored = reader->layout.ignored;
  file.read_as = reader->layout.read_as;
  return std::move(file);
}

bool csv_text(std::string_view text) {
  if (text.substr(0, 3) == "\xef\xbb\xbf") return true;
  for (const auto& [number, line] : text_lines(text)) {
    const std::string_view content = trimmed(line);
    if (content.empty() || content[0] == '!') continue;
    if (content.find_first_of(",;") != std::string_view::npos) return true;
    if (content[0] == '#') return false;
    const auto fields = fields_of(content, '\0');
    return !decimal_syntax(fields[0]);
  }
  return false;
}

std::variant<MeasuredFile, std::string> read_analyser_file(std::string_view text) {
  // Bytes that are no text are neither kind: said so before either reads.
  if (binary(text) && text.find_first_not_of(" \t\f\v\r\n") != std::string_view::npos)
    return "the file holds binary bytes, not the text of an analyser's sweep";
  return csv_text(text) ? read_analyser_csv(text) : read_touchstone(text);
}

std::optional<std::string> analyser_file_size_refusal(std::string_view name, double bytes) {
  const bool csv = name.size() >= 4 && lower(name.substr(name.size() - 4)) == ".csv";
  if (!csv) return touchstone_size_refusal(name, bytes);
  return file_size_refusal(name, bytes, largest_file_bytes, "an analyser's CSV file");
}

}  // namespace quentravolis::simulation
