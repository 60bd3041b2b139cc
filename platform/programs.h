// The suite's programs by the names they are started by: the one list of them.
// Nothing else is ever started; reports/programs.h gives each name its function.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace platform {

inline constexpr std::array<std::string_view, 26> SUITE_PROGRAMS = {
    "HRMENU", "MAINSEL", "SORTER", "RPT01", "RPT02", "RPT03", "RPT04", "RPT05", "RPT06",
    "RPT07",  "RPT08",   "RPT09",  "RPT10", "RPT11", "RPT12", "RPT13", "RPT14", "RPT15",
    "RPT19",  "RPT20",   "RPT21",  "RPT22", "RPT23", "RPT24", "RPT25", "RPT26"};

// Whether name is one of them, to the letter.
constexpr bool is_suite_program(std::string_view name) {
  return std::ranges::find(SUITE_PROGRAMS, name) != SUITE_PROGRAMS.end();
}

}  // namespace platform
