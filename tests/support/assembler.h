#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Sarnel::Testing {

/// The tokens of a vs_1_1, vs_2_0 or ps_2_0 shader in assembly language, with a semicolon after each statement. It
/// shares nothing with the headless layer, and checks nothing: an unknown name throws `std::out_of_range`.
std::vector<std::uint32_t> Assemble(const std::string& source);

}  // namespace Sarnel::Testing
