// The lists behind the pages, each made once as a table for all its twins (the
// HTML page, the CSV, the JSON): the members a search finds, the certifications
// that expire, what needs doing, the special teams, the hours by shift and by
// member, the printed report runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/desk/due.h"
#include "tools/web/department.h"
#include "tools/web/pages/page.h"
#include "tools/web/pages/table.h"
#include "tools/web/printed.h"

namespace web {

// A list made for a request: its table sorted as asked, with what was not
// understood of the query in words.
struct Listed {
  Table table;
  TableView view;
};
Listed listed(Table table, const Asked& a);

// What a list of members is asked for: a name part or ID number, a shift, an
// order ("id", "name" or "seniority"), listed or deleted members only, and only
// those with no hours from July to the as-of month.
struct MemberSearch {
  std::string q, shift, sort, status;
  bool no_hours = false;
};
MemberSearch member_search(const Asked& a);
// The members the search finds, in index order.
std::vector<const MemberLine*> members_found(const Snapshot& s, const MemberSearch& search,
                                             const Date& as_of);
Table members_table(const std::vector<const MemberLine*>& found);

// One certification that expires: a member's certification or EMS certification.
struct Expiry {
  const MemberLine* member = nullptr;
  std::string level;
  std::string number;  // the EMS certificate number
  std::string stored;  // MMDDYY as stored
  long day_key = 0;    // YYYYMMDD, its year by the two-digit rule; 0 for a blank date
  std::optional<Date> date;
};
// The certifications of listed members that an expiration list looks at, in
// date order: a certification date, or an EMS date of a member who holds an EMS
// level.
std::vector<Expiry> expiries(const Snapshot& s, bool ems);

// What an expiration list is asked for: the kind, the range (the as-of date to
// 90 days on unless told; a "from" given empty reaches back to the earliest
// date), a shift, with what of the query is not understood or cannot be.
struct ExpirySearch {
  bool ems = false;
  std::optional<Date> from;
  Date to;
  std::string shift;
  std::string notice;
};
ExpirySearch expiry_search(const Asked& a);
// The certifications of all that expire in the range, as reports 9 and 10 take
// it within a century, the years read by the two-digit rule across two.
std::vector<const Expiry*> expiring(const std::vector<Expiry>& all, const ExpirySearch& search);
Table expirations_table(const std::vector<const Expiry*>& list, bool ems, const Asked& a);

// What the list of what needs doing is asked for: a state (desk::state_key), a
// kind of item (desk::DueItem::key, "date" for every further date), a shift.
struct DueSearch {
  std::string state, kind, shift;
};
DueSearch due_search(const Asked& a);
desk::DueList due_list_of(const Snapshot& s, const Date& as_of);
std::vector<const desk::DueItem*> due_found(const desk::DueList& list, const DueSearch& search);
Table due_table(const std::vector<const desk::DueItem*>& items);

// Every team's members, team by team: a row a member assigned or certified.
Table teams_table(const Snapshot& s);
// The teams' rows kept team by team, each team in the view's order.
void keep_teams_together(Table& t);

// The hours of a month as report 14 adds them by shift (a row a shift in the
// report's order, the shift's total line) and report 15 by member (a row a
// member in record order, filtered by shift and whether the member trained in
// the month), with the dollars at each member's rates; the total line under
// them.
struct HoursSearch {
  int month = 0;               // 1..12
  std::string shift, trained;  // trained: "yes", "no" or empty for all
  std::string notice;          // a month not understood
};
HoursSearch hours_search(const Asked& a);
Table shift_hours_table(const DepartmentSums& sums, const HoursSearch& search, const Asked& a);
Table member_hours_table(const DepartmentSums& sums, const HoursSearch& search);

// The report runs of the printout, newest first; with member, only the runs
// that were for that member. Without private, a run that shows private fields
// has its withheld words in place of its links.
Table printed_table(const PrintedRuns& runs, bool include_private, std::optional<int> member);

}  // namespace web
