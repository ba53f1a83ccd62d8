// The words that the fault report prints, one for each kind of fault.
#pragma once

#include <string_view>

#include "soft_float/fault.h"

namespace quentravolis {

// "Domain", "Divide by 0", "Overflow", ... as the report prints them. The
// table has all six, though three kinds are never raised.
std::string_view fault_word(Fault fault);

}  // namespace quentravolis
