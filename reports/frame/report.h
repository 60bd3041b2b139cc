// What the state of every report's run starts from: the console it runs on, the
// printout on that console's printer and the report date. A report's own struct
// adds its files and counters to it.
#pragma once

#include "framework/console.h"
#include "framework/printout.h"
#include "records/handoff.h"

namespace frame {

struct ReportRun {
  explicit ReportRun(framework::Console& console) : con(console), out(console) {}
  framework::Console& con;
  framework::Printout out;
  records::ReportDate date;
};

}  // namespace frame
