// quentravolis: designs a two-element wire beam for one frequency.
//
// The run is one straight pass: introduction, prompt, one number read,
// heading, the figures, the results, the closing text. A floating-point fault
// ends it with one line on standard error and status 1; nothing held for
// standard output is written then.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "include/preamble"
#include "number_text/display.h"
#include "work/closing.h"
#include "work/dimensions.h"
#include "work/fault_word.h"

namespace {

using quentravolis::Fault;
namespace console = quentravolis::console;

constexpr int success = 0;
constexpr int failure = 1;

void introduce(console::Output& out) {
  out.write("              -= QUENTRAVOLIS =-\n");
  out.write("               ver 1.0  8/18/93\n");
  out.write("\n");
  out.write("This is a program that will design a 2 element beam\n");
  out.write("for a given frequency.  The gain is about 6db's\n");
  out.write("the front to back ratio is about 10 db's.  The SWR will\n");
  out.write("be about 1.8 to 1, so for transistor rigs a tuner is needed\n");
  out.write("The only information required is the freq in MHZ..\n");
  out.write("\n");
  out.write("\n");
}

void prompt(console::Output& out) { out.write("Please enter frequency in MHZ. ->  "); }

void heading(console::Output& out) {
  out.write("\n");
  out.write("\n");
  // The heading has always read 486, and keeps it; the figures use 468.
  out.write(" -=  Formula 486/freq in MHZ.  =-\n");
  out.write("\n");
}

void result_line(console::Output& out, std::string_view label, float figure) {
  out.write(label);
  out.write(quentravolis::show_number(figure).view());
  out.write("\n");
}

void results(console::Output& out, const quentravolis::Dimensions& set) {
  result_line(out, "Design frequency in MHZ.-------->  ", set.frequency);
  result_line(out, "Wavelength in feet      -------->  ", set.fullwave);
  result_line(out, "Length of Driven in feet ------->  ", set.halfwave);
  result_line(out, "Length of leg A in feet  ------->  ", set.lega);
  result_line(out, "Length of leg B in feet  ------->  ", set.lega);
  result_line(out, "Length of Director in feet ----->  ", set.director);
  result_line(out, "Space between Elements in feet ->  ", set.space);
  out.write("\n");
}

void closing(console::Output& out) {
  for (const std::string_view line : quentravolis::closing_lines()) out.write(line);
  for (const std::string_view line : quentravolis::preamble) out.write(line);
}

// One line on standard error: what failed, then why, then a full stop.
int report(std::string_view what, std::string_view why) {
  char line[160];
  const std::size_t why_length = std::min(why.size(), sizeof line - what.size() - 2);
  std::memcpy(line, what.data(), what.size());
  std::memcpy(line + what.size(), why.data(), why_length);
  std::memcpy(line + what.size() + why_length, ".\n", 2);
  console::write_error_line({line, what.size() + why_length + 2});
  return failure;
}

// "Floating point error: Divide by 0." Nothing held for standard output
// is written after a fault.
int report_fault(console::Output& out, Fault fault) {
  out.drop_held();
  return report("Floating point error: ", quentravolis::fault_word(fault));
}

// "Read error: Is a directory." for input that could not be read, which is
// no empty input.
int report_read_error(console::Output& out, int error) {
  out.drop_held();
  return report("Read error: ", std::strerror(error));
}

// "Write error: No space left on device." for output that did not arrive.
int report_write_error(int error) { return report("Write error: ", std::strerror(error)); }

}  // namespace

int main() {
  console::prepare_standard_streams();
  console::Output out = console::Output::standard();

  introduce(out);
  prompt(out);
  console::Input in;
  const auto frequency = quentravolis::read_design_frequency(in.source());
  if (in.error()) return report_read_error(out, in.error());
  if (frequency.fault) return report_fault(out, *frequency.fault);

  heading(out);
  const auto dimensions = quentravolis::compute_dimensions(frequency.value);
  if (dimensions.fault) return report_fault(out, *dimensions.fault);

  results(out, dimensions.value);
  closing(out);
  if (const int error = out.finish()) return report_write_error(error);
  return success;
}
