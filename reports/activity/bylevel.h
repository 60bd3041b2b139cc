// The four by-level reports (RPT21, RPT22, RPT25, RPT26): the hours that all
// current members logged, added up by level and category into one page, for a
// chosen month or over the record year, with or without the amounts priced at
// each member's rates.
#pragma once

#include <string_view>

#include "framework/console.h"
#include "framework/forms.h"
#include "reports/activity/activity.h"

namespace activity {

// What makes a by-level report itself.
struct LevelReport {
  std::string_view title;
  // MONTHLY: the entry screen (its month field at row 7) is painted, a month
  // chosen and the page printed for it, and "N" to the closing question asks for
  // another month; an ID number of DATA02.DAT missing from the index is "INVALID
  // ID NUMBER". ANNUAL: no entry screen, the twelve months; "N" leaves to HRMENU;
  // the missing ID is "INVALID ID NO".
  Period period;
  const framework::Form* month_form = nullptr;
  // The rate reports: the mask of the amounts under each level line; empty for
  // the reports of hours only.
  std::string_view amount_mask = {};
  int empty_lines_before_body = 1;  // between the period lines and the first heading
  int empty_lines_after_totals = 0;
};

// The whole program: start-up, then (for a month, again after every "N") the
// entry, "PLEASE WAIT", the walk over DATA02.DAT in file order adding up every
// member who is not deleted, and the page, printed again on "Y" over "PLEASE
// WAIT" as a complete further copy. Never returns.
[[noreturn]] void run_by_level(framework::Console& con, const LevelReport& report);

}  // namespace activity
