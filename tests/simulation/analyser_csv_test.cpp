#include "simulation/analyser_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace quentravolis::simulation {
namespace {

using Complex = std::complex<double>;

// The beam's feed as touchstone_test models it: a series resonance at
// 14.3 MHz, 35 ohms there, so that the SWR on 50 ohms is least, 50/35, at
// 14.3 MHz.
Complex model_feed(double mhz) { return {35, 600 * (mhz / 14.3 - 14.3 / mhz)}; }

Complex s11_of(Complex z) { return (z - 50.0) / (z + 50.0); }

double swr_of(Complex z) {
  const double gamma = std::abs(s11_of(z));
  return (1 + gamma) / (1 - gamma);
}

std::vector<double> model_frequencies() {
  std::vector<double> mhz;
  for (int step = 0; step <= 10; ++step) mhz.push_back(13.8 + 0.1 * step);
  return mhz;
}

std::string printed(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// The same sweep as a Touchstone file: what the minimum takes from a CSV
// it must take from this.
std::string model_s1p() {
  std::string text = "# MHz S RI R 50\n";
  for (const double mhz : model_frequencies()) {
    const Complex s = s11_of(model_feed(mhz));
    text += printed("%.4f", mhz) + printed(" %.12g", s.real()) + printed(" %.12g\n", s.imag());
  }
  return text;
}

// One program's export of the model: its header lines, and a data line
// from the frequency in MHz.
struct Layout {
  const char* program;
  std::string head;
  std::function<std::string(double)> line;
  bool impedance;
  const char* read_as;
};

std::string written(const Layout& layout) {
  std::string text = layout.head;
  for (const double mhz : model_frequencies()) text += layout.line(mhz);
  return text;
}

std::string with_decimal_commas(std::string text) {
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

// Each layout's source, where its program writes it.
std::vector<Layout> layouts() {
  const auto z = [](double mhz) { return model_feed(mhz); };
  const auto s = [](double mhz) { return s11_of(model_feed(mhz)); };
  return {
      // RigExpert's AntScope2, Export as CSV: Measurements::exportData in
      // rigexpert/AntScope2 (measurements.cpp) writes "#Frequency(MHz);R;X",
      // then frequency with 6 decimals, R and X with 2, comma-separated, CR LF.
      {"AntScope2", "#Frequency(MHz);R;X\r\n",
       [z](double mhz) {
         return printed("%.6f", mhz) + printed(",%.2f", z(mhz).real()) + printed(",%.2f\r\n", z(mhz).imag());
       },
       true, ""},
      // LibreVNA-GUI, Export CSV with the Real and Imaginary columns:
      // TraceCSVExport and CSV::toFile in jankae/LibreVNA
      // (Software/PC_Application/LibreVNA-GUI/Traces/tracecsvexport.cpp,
      // csv.cpp) name the columns "Frequency" and "<trace>_<axis>", write the
      // frequency in Hz with 10 significant digits, and follow every value
      // with the separator.
      {"LibreVNA S11", "Frequency,S11_Real,S11_Imaginary,\n",
       [s](double mhz) {
         return printed("%.10g,", mhz * 1e6) + printed("%.10g,", s(mhz).real()) + printed("%.10g,\n", s(mhz).imag());
       },
       true, "the frequencies as hertz, which the header does not name; S11 as against 50 \u03a9, which a CSV file does not say"},
      // The same export with the VSWR column alone: a minimum, no impedance.
      {"LibreVNA VSWR", "Frequency,S11_VSWR,\n",
       [z](double mhz) { return printed("%.10g,", mhz * 1e6) + printed("%.10g,\n", swr_of(z(mhz))); }, false,
       "the frequencies as hertz, which the header does not name"},
      // A RigExpert analyser's own FRX sweep as vsergeev/rigexpert-tool
      // (README.md) stores it: "<freq in MHz>,<R>,<X>", no header; and its
      // VSWR file, "<freq in MHz>,<vswr>".
      {"RigExpert FRX", "",
       [z](double mhz) {
         return printed("%.6f", mhz) + printed(",%.2f", z(mhz).real()) + printed(",%.2f\n", z(mhz).imag());
       },
       true, "without a header, as the frequency in MHz, R and X"},
      {"RigExpert VSWR", "", [z](double mhz) { return printed("%.6f", mhz) + printed(",%.15g\n", swr_of(z(mhz))); },
       false, "without a header, as the frequency in MHz and the SWR"},
      // Array Solutions' AIM4170, its .csv (manual, Appendix 5, "Scan Data
      // File Format"): frequency in MHz, SWR, Rseries, Xseries, Zmag,
      // Theta(deg), reflection coefficient, return loss (dB), percent
      // reflected power, comma-delimited, no header.
      {"AIM4170", "",
       [z](double mhz) {
         const Complex feed = z(mhz);
         const double gamma = std::abs(s11_of(feed));
         return printed("%.6f", mhz) + printed(",%.4f", swr_of(feed)) + printed(",%.3f", feed.real()) +
                printed(",%.3f", feed.imag()) + printed(",%.3f", std::abs(feed)) +
                printed(",%.2f", std::arg(feed) * 180 / 3.14159265358979) + printed(",%.4f", gamma) +
                printed(",%.2f", -20 * std::log10(gamma)) + printed(",%.2f\n", 100 * gamma * gamma);
       },
       true, "without a header, as the frequency in MHz, the SWR, R and X"},
      // Copper Mountain's VNA software, Save Trace Data as CSV, Real-Imag,
      // its comment on (help page "Trace data CSV file"): three '!' lines,
      // the last naming the columns, then frequency in Hz, real, imaginary;
      // with its decimal separator "Local" in a German locale, semicolons
      // and decimal commas.
      {"Copper Mountain, local separators",
       "! COPPER MOUNTAIN TECHNOLOGIES, S5048, 21123456, 24.3.1\n! Date: 02.01.2027 17:30:00\n"
       "! Stimulus(Hz); S11 Re; S11 Im\n",
       [s](double mhz) {
         return with_decimal_commas(printed("%.1f", mhz * 1e6) + printed(";%.12f", s(mhz).real()) +
                                    printed(";%.12f\n", s(mhz).imag()));
       },
       true, "S11 as against 50 \u03a9, which a CSV file does not say"},
      // The page's own "Save the sweep as .csv" (web/saves.js), read back:
      // the SWR on 70 ohms is no figure of the feed on 50.
      {"this page's CSV", "\xef\xbb\xbfMHz,SWR 50 \u03a9,SWR 70 \u03a9,R \u03a9,X \u03a9\r\n",
       [z](double mhz) {
         return printed("%.4f", mhz) + printed(",%.3f", swr_of(z(mhz))) + ",1.500" + printed(",%.3f", z(mhz).real()) +
                printed(",%.3f\r\n", z(mhz).imag());
       },
       true, ""},
  };
}

TEST(AnalyserCsv, EachLayoutGivesTheModelAndTheMinimumOfItsTouchstoneSweep) {
  const auto touchstone = read_touchstone(model_s1p());
  ASSERT_TRUE(std::holds_alternative<MeasuredFile>(touchstone));
  const auto& reference = std::get<MeasuredFile>(touchstone).points;
  const auto expected = std::get<Minimum>(measured_minimum(reference, 14.2));
  for (const Layout& layout : layouts()) {
    SCOPED_TRACE(layout.program);
    const auto read = read_analyser_file(written(layout));
    ASSERT_TRUE(std::holds_alternative<MeasuredFile>(read)) << std::get<std::string>(read);
    const MeasuredFile& file = std::get<MeasuredFile>(read);
    ASSERT_EQ(file.points.size(), reference.size());
    EXPECT_EQ(file.impedance, layout.impedance);
    EXPECT_EQ(file.read_as, layout.read_as);
    for (std::size_t at = 0; at < reference.size(); ++at) {
      const MeasuredPoint& point = file.points[at];
      EXPECT_NEAR(point.mhz, reference[at].mhz, 1e-9);
      EXPECT_NEAR(point.swr50, reference[at].swr50, 2e-3) << "at " << point.mhz;
      if (layout.impedance) {
        EXPECT_NEAR(point.r, reference[at].r, 0.01) << "at " << point.mhz;
        EXPECT_NEAR(point.x, reference[at].x, 0.01) << "at " << point.mhz;
      } else {
        EXPECT_TRUE(std::isnan(point.r) && std::isnan(point.x));
      }
    }
    const auto minimum = measured_minimum(file.points, 14.2);
    ASSERT_TRUE(std::holds_alternative<Minimum>(minimum)) << std::get<std::string>(minimum);
    // Two-decimal ohms move the minimum by well under a kilohertz.
    EXPECT_NEAR(std::get<Minimum>(minimum).mhz, expected.mhz, 5e-4);
    EXPECT_NEAR(std::get<Minimum>(minimum).swr, expected.swr, 2e-3);
  }
}

TEST(AnalyserCsv, TheSentenceSaysWhatTheFileLacksAndHowItWasTaken) {
  const auto file = std::get<MeasuredFile>(read_analyser_csv(written(layouts()[2])));
  const auto minimum = std::get<Minimum>(measured_minimum(file.points, 14.2));
  const std::string words = measured_words(minimum, measured_span(file.points, minimum.lowest), file);
  EXPECT_NE(words.find(" The file gives the SWR alone, without the impedance."), std::string::npos) << words;
  EXPECT_NE(words.find(" Read the frequencies as hertz, which the header does not name."), std::string::npos) << words;
  const auto aim = std::get<MeasuredFile>(read_analyser_csv(written(layouts()[5])));
  EXPECT_EQ(aim.ignored, "columns 5 to 9");
  const auto page = std::get<MeasuredFile>(read_analyser_csv(written(layouts()[7])));
  EXPECT_EQ(page.ignored, "the columns 'SWR 50 \u03a9', 'SWR 70 \u03a9'");
}

// Each frequency unit a header names, in any case and bracket.
TEST(AnalyserCsv, TheHeaderNamesTheFrequencyUnit) {
  const struct {
    const char* header;
    const char* first;
  } rows[] = {
      {"Freq (Hz),R,X", "14000000"},   {"freq[kHz],R,X", "14000"},     {"Frequency [MHZ],Rs,Xs", "14"},
      {"\"Freq GHz\",R,X", "0.014"},   {"Frequency,R,X", "14"},        {"Frequency,R,X", "14000000"},
      {"F(MHz);Resistance;Reactance", "14"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.header);
    const std::string text = std::string(row.header) + "\n" + row.first + ",50,0\n" + row.first + "1,50,0\n" +
                             row.first + "2,50,0\n";
    const auto read = read_analyser_csv(std::string(row.header).find(';') == std::string::npos ? text : [&] {
      std::string semicolons = text;
      for (std::size_t at = std::string(row.header).size(); at < semicolons.size(); ++at)
        if (semicolons[at] == ',') semicolons[at] = ';';
      return semicolons;
    }());
    ASSERT_TRUE(std::holds_alternative<MeasuredFile>(read)) << std::get<std::string>(read);
    EXPECT_NEAR(std::get<MeasuredFile>(read).points[0].mhz, 14, 1e-9);
  }
}

// Each refusal as the page says it: the line, and why.
TEST(AnalyserCsv, RefusesWithTheLineAndTheReason) {
  const struct {
    std::string text;
    const char* reason;
  } rows[] = {
      {"", "the file is empty"},
      {" \r\n\t\n", "the file is empty"},
      {"Frequency,R,X\n14.0,50\x01,0\n", "the file holds binary bytes, not the text of a CSV file"},
      {"Frequency,R,X\n14.0,50,0\n14.1,abc,0\n", "line 3: 'abc' is not a number"},
      {"Frequency,R,X\n14.0,50,0\n14.1,50\n", "line 3: 2 values, where the header on line 1 names 3"},
      {"14.0,50,0\n14.1,50,0,1\n", "line 2: 4 values, where the lines before have 3"},
      {"Frequency,R,X\n14.1,50,0\n14.0,50,0\n",
       "line 3: 14 MHz does not lie above the 14.1 MHz of line 2: a sweep's frequencies increase"},
      {"Frequency,R,X\n14.0,-5,0\n", "line 2: '-5' is a negative resistance: a feed's is 0 or more"},
      {"Frequency,SWR\n14.0,0.5\n", "line 2: '0.5' is an SWR below 1: no SWR is"},
      {"Frequency,Zmag,Theta\n14.0,50,0\n",
       "line 1: the header names no R and X, no S11 real and imaginary, and no SWR: nothing of the feed"},
      {"Date,Time\n14.0,50\n",
       "line 1: 'Date' is not a number, and the line names no frequency column: not an analyser's sweep"},
      {"14.0,50,0,1\n", "line 1: 4 values and no header naming the columns: export the sweep with its header, or as .s1p"},
      {"Frequency,R,X\n14.0,50,0\n14.1,50,0\n", "the file has 2 points; a sweep needs at least 3"},
      {"Frequency,R,X\n", "the file has 0 points; a sweep needs at least 3"},
      {"! a comment alone\n", "no header naming a frequency column, and no line of data: not an analyser's sweep"},
      {"Frequency,R,X\n0,50,0\n", "line 2: 0 MHz is not a frequency of a sweep: they lie above 0 MHz"},
      {"Frequency,R,X\n14.0,,0\n", "line 2: no value in the column 'R'"},
      {"Frequency,R,X\n14.0,1e999,0\n", "line 2: '1e999' overflows: no measurement is so large"},
      {"Frequency;R;X\n14,0;50,5;0\n14,1;5e400;0\n", "line 3: '5e400' overflows: no measurement is so large"},
      // Under commas a decimal comma is one value more.
      {"Frequency,R,X\n14,0,50,0\n", "line 2: 4 values, where the header on line 1 names 3"},
      {"Frequency,R,X\n14.0," + std::string(100, '7') + "x,0\n", "line 2: '7777777777777777777777777777777777777777\u2026' is not a number"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 60));
    const auto read = read_analyser_csv(row.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read), row.reason);
  }
}

// The page hands either kind of file to one reader, which tells them apart
// by their text.
TEST(AnalyserCsv, TellsCsvFromTouchstone) {
  const struct {
    const char* text;
    bool csv;
  } rows[] = {
      {"# MHz S RI R 50\n14.0 0.1 0\n", false},
      {"! Touchstone file generated by AntScope2, for once\n# MHz Z RI R 50\n14.0 1 0\n", false},
      {"14.0 0.1 0\n", false},  // Touchstone's own refusal says what is missing
      {"#Frequency(MHz);R;X\r\n14.000000,50.00,0.00\r\n", true},
      {"Frequency,S11_Real,S11_Imaginary,\n", true},
      {"! COPPER MOUNTAIN TECHNOLOGIES, S5048\n! Stimulus(Hz), S11 Re, S11 Im\n14000000,0.1,0\n", true},
      {"Freq\tSWR\n14.0\t1.5\n", true},
      {"\xef\xbb\xbf" "14.0;1.5\n", true},
  };
  for (const auto& row : rows) EXPECT_EQ(csv_text(row.text), row.csv) << row.text;
  EXPECT_EQ(std::get<std::string>(read_analyser_file(std::string("\0\x01\x02PK\x03\x04", 7))),
            "the file holds binary bytes, not the text of an analyser's sweep");
}

// Every layout cut short and damaged at random: a sweep or a reason, never
// a fault; a sweep read has increasing frequencies above 0 and an SWR of 1
// or more, and its minimum, where one is taken, is finite.
TEST(AnalyserCsv, DamagedFilesAnswerWithoutFault) {
  const char alphabet[] = "0123456789.,;+-eE #!%\t\r\n\"RXSWRFrequencyHz_\x01";
  std::mt19937 random(20270102);
  for (const Layout& layout : layouts()) {
    SCOPED_TRACE(layout.program);
    const std::string good = written(layout);
    const auto answered = [](const std::string& text) {
      const auto read = read_analyser_file(text);
      const auto* file = std::get_if<MeasuredFile>(&read);
      if (!file) return !std::get<std::string>(read).empty();
      const auto& points = file->points;
      bool sound = points.size() >= 3 && points[0].mhz > 0;
      for (std::size_t at = 0; at < points.size(); ++at) {
        sound = sound && points[at].swr50 >= 1 && (at == 0 || points[at].mhz > points[at - 1].mhz);
        sound = sound && (file->impedance ? !std::isnan(points[at].r) && std::isfinite(points[at].x) : std::isnan(points[at].r));
      }
      const auto minimum = measured_minimum(points, 14.3);
      if (const auto* found = std::get_if<Minimum>(&minimum)) sound = sound && std::isfinite(found->mhz) && std::isfinite(found->swr);
      return sound;
    };
    for (std::size_t length = 0; length <= good.size(); length += 7) ASSERT_TRUE(answered(good.substr(0, length))) << good.substr(0, length);
    for (int trial = 0; trial < 500; ++trial) {
      std::string damaged = good;
      for (int change = 0; change < 4; ++change) {
        const std::size_t at = random() % damaged.size();
        const char c = alphabet[random() % (sizeof alphabet - 1)];
        switch (random() % 3) {
          case 0: damaged[at] = c; break;
          case 1: damaged.erase(at, 1); break;
          default: damaged.insert(at, 1, damaged[at]); break;
        }
      }
      ASSERT_TRUE(answered(damaged)) << damaged;
    }
  }
}

TEST(AnalyserCsv, SizeRefusalNamesTheKindByTheFileName) {
  EXPECT_EQ(analyser_file_size_refusal("sweep.CSV", 11 * 1024 * 1024),
            "sweep.CSV is 11.0 MB, more than an analyser's sweep: not an analyser's CSV file");
  EXPECT_EQ(analyser_file_size_refusal("big.s1p", 11 * 1024 * 1024),
            "big.s1p is 11.0 MB, more than an analyser's sweep: not a Touchstone file");
  EXPECT_EQ(analyser_file_size_refusal("sweep.csv", 0), "the file is empty");
  EXPECT_FALSE(analyser_file_size_refusal("sweep.csv", 10 * 1024 * 1024));
}

}  // namespace
}  // namespace quentravolis::simulation
