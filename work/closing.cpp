/*
 * Keeps the fixed closing text as string literals in one constant table and hands callers a view
 * of it, from which the run writes the entries in order. Nothing is added between entries, so each
 * must carry its own line break.
 */
#include "work/closing.h"

namespace quentravolis {
namespace {

// The edges of the first six diagram lines spell "hanger" downwards; the
// last line keeps its trailing blank.
constexpr std::string_view lines[] = {
    "                       feed pt. 70 ohms\n",
    "h       Ioo--------------------ooo--------------------ooI       h\n",
    "a  ----<I       leg a                     leg b         I>----  a\n",
    "n       I                                               I       n\n",
    "g       I <-- pole                             pole --> I       g\n",
    "e       I                                               I       e\n",
    "r  ----<I                    director                   I>----  r\n",
    "        Iooo-----------------------------------------oooI \n",
    "\n",
    "Hangers are made of PVC or Fiber-glass, for higher freqs\n",
    "for lower freqs hang the wires between 4 poles or towers\n",
    "this beam works very well, but needs a tuner. Oh well!!\n",
    "Feed this antenna direct with 52 ohm coax, or\n",
    "thru a 1:1 balun..\n",
    "Hang this antenna PARALLEL with the ground !!\n",
    "\n",
};

}  // namespace

// The span takes its length from the array, and both live for the whole run, so callers may keep
// it.
std::span<const std::string_view> closing_lines() { return lines; }

}  // namespace quentravolis
