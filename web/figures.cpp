// What the page draws: the figures of one design, computed by the same code
// as the run. Exported from the module beside _start; it reads standard
// input as the run does, so the page hands both the same typed text.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "number_text/display.h"
#include "number_text/metres.h"
#include "work/dimensions.h"
#include "work/fault_word.h"

namespace {

namespace console = quentravolis::console;

// One line per drawn figure, "name\tfeet\tmetres\n", or "fault\tWord\n";
// NUL-terminated for the page.
char text[512];
std::size_t length = 0;

void put(std::string_view part) {
  const std::size_t room = sizeof text - 1 - length;
  const std::size_t size = part.size() < room ? part.size() : room;
  std::memcpy(text + length, part.data(), size);
  length += size;
  text[length] = '\0';
}

void figure(std::string_view name, float feet) {
  put(name);
  put("\t");
  put(quentravolis::show_number(feet).view());
  put("\t");
  put(quentravolis::show_metres(feet).view());
  put("\n");
}

const char* fault(quentravolis::Fault what) {
  put("fault\t");
  put(quentravolis::fault_word(what));
  put("\n");
  return text;
}

}  // namespace

extern "C" __attribute__((export_name("figures"))) const char* figures() {
  length = 0;
  text[0] = '\0';
  console::Input in;
  const auto frequency = quentravolis::read_design_frequency(in.source());
  // The page gives the typed text, which is always read; a run that failed
  // to read would show its own report and no drawing is asked of it.
  if (frequency.fault) return fault(*frequency.fault);
  const auto design = quentravolis::compute_dimensions(frequency.value);
  if (design.fault) return fault(*design.fault);
  figure("driven", design.value.halfwave);
  figure("leg", design.value.lega);
  figure("director", design.value.director);
  figure("space", design.value.space);
  return text;
}

// One length in metres, for the check of the conversion against exact
// rational arithmetic.
extern "C" __attribute__((export_name("metres"))) const char* metres(float feet) {
  length = 0;
  text[0] = '\0';
  put(quentravolis::show_metres(feet).view());
  return text;
}
