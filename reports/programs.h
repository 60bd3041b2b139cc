// The program functions of the suite. Each runs over the console it is given and
// ends by starting its successor (framework::start_program).
#pragma once

#include "framework/console.h"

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
}  // namespace programs
