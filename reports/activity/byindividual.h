// The four by-individual reports (RPT19, RPT20, RPT23, RPT24): one page a member,
// for one member chosen by ID number or for every listed member, with the hours of
// the 28 categories at each level for a chosen month or over the record year, and
// for the rate reports the amounts priced at the member's rates.
#pragma once

#include <string_view>

#include "framework/console.h"
#include "records/members.h"
#include "reports/activity/activity.h"

namespace activity {

// What makes a by-individual report itself.
struct IndividualReport {
  std::string_view title;
  // MONTHLY: the entry screen is FORM-C, its fields the month (row 7), "LIST ALL
  // PERSONNEL (Y/N) _" (row 9), which takes only "Y" or "N" whatever ends its
  // entry, and the ID number (row 11). ANNUAL: FORM-E, list all (row 7), which an
  // entry ended by anything but Enter ends, and the ID number (row 9); the
  // figures are the twelve months', and a rate report leaves its amount totals
  // line open.
  Period period;
  records::IdExits id_exits = records::IdExits::LOOKED_UP;
  // The rate reports: the mask of the amounts under each level line; empty for
  // the reports of hours only.
  std::string_view amount_mask = {};
};

// The whole program: start-up, then again and again the entry screen, where F1
// leaves, and the run, printed again on "Y" with the same members; "N" goes back
// to the entry screen. Never returns.
[[noreturn]] void run_by_individual(framework::Console& con, const IndividualReport& report);

}  // namespace activity
