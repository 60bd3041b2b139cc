// The program functions of the suite, and the table of the programs by name that
// the menu, the tests and the benchmark take them from. Each runs over the console
// it is given and ends by starting its successor (framework::start_program).
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "framework/console.h"
#include "platform/programs.h"

namespace programs {
void hrmenu(framework::Console& con);
void mainsel(framework::Console& con);
void sorter(framework::Console& con);
void rpt01(framework::Console& con);
void rpt02(framework::Console& con);
void rpt03(framework::Console& con);
void rpt04(framework::Console& con);
void rpt05(framework::Console& con);
void rpt06(framework::Console& con);
void rpt07(framework::Console& con);
void rpt08(framework::Console& con);
void rpt09(framework::Console& con);
void rpt10(framework::Console& con);
void rpt11(framework::Console& con);
void rpt12(framework::Console& con);
void rpt13(framework::Console& con);
void rpt14(framework::Console& con);
void rpt15(framework::Console& con);
void rpt19(framework::Console& con);
void rpt20(framework::Console& con);
void rpt21(framework::Console& con);
void rpt22(framework::Console& con);
void rpt23(framework::Console& con);
void rpt24(framework::Console& con);
void rpt25(framework::Console& con);
void rpt26(framework::Console& con);

// A program of the suite: the name it is started by and its function.
struct Program {
  std::string_view name;
  void (*run)(framework::Console&);
};

// Every program, in the order of platform::SUITE_PROGRAMS, which the starters
// take the names from.
inline constexpr std::array<Program, platform::SUITE_PROGRAMS.size()> PROGRAMS = {{
    {"HRMENU", hrmenu}, {"MAINSEL", mainsel}, {"SORTER", sorter}, {"RPT01", rpt01},
    {"RPT02", rpt02},   {"RPT03", rpt03},     {"RPT04", rpt04},   {"RPT05", rpt05},
    {"RPT06", rpt06},   {"RPT07", rpt07},     {"RPT08", rpt08},   {"RPT09", rpt09},
    {"RPT10", rpt10},   {"RPT11", rpt11},     {"RPT12", rpt12},   {"RPT13", rpt13},
    {"RPT14", rpt14},   {"RPT15", rpt15},     {"RPT19", rpt19},   {"RPT20", rpt20},
    {"RPT21", rpt21},   {"RPT22", rpt22},     {"RPT23", rpt23},   {"RPT24", rpt24},
    {"RPT25", rpt25},   {"RPT26", rpt26},
}};
static_assert(std::ranges::equal(PROGRAMS, platform::SUITE_PROGRAMS, {}, &Program::name),
              "PROGRAMS names the programs of platform::SUITE_PROGRAMS in its order");

// The program of a name; nullptr for a name that is none.
constexpr const Program* find_program(std::string_view name) {
  const auto found = std::ranges::find(PROGRAMS, name, &Program::name);
  return found == PROGRAMS.end() ? nullptr : &*found;
}

}  // namespace programs
