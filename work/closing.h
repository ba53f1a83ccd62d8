// The fixed text after the results: how the wires hang, and some advice.
#pragma once

#include <span>
#include <string_view>

namespace quentravolis {

// The caption, the seven-line diagram and the advice, each line with its
// line break. The same on every run.
std::span<const std::string_view> closing_lines();

}  // namespace quentravolis
