// The lists behind the pages, each made once for all its twins (the HTML page,
// the CSV): the members a search finds, the certifications that expire.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/web/department.h"
#include "tools/web/pages/page.h"

namespace web {

// What a list of members is asked for: a name part or ID number, a shift, an
// order ("id", "name" or "seniority").
struct MemberSearch {
  std::string q, shift, sort;
};
MemberSearch member_search(const Asked& a);
// The members the search finds, in its order.
std::vector<const MemberLine*> members_found(const Snapshot& s, const MemberSearch& search);

// One certification that expires: a member's certification or EMS certification.
struct Expiry {
  const MemberLine* member = nullptr;
  std::string level;
  std::string number;  // the EMS certificate number
  std::string stored;  // MMDDYY as stored
  float value = 0;     // YYMMDD
  std::optional<Date> date;
};
// The certifications of listed members that an expiration list looks at, in
// date order: a certification date, or an EMS date of a member who holds an EMS
// level.
std::vector<Expiry> expiries(const Snapshot& s, bool ems);

// What an expiration list is asked for: the kind and the range (the as-of date
// to 90 days on unless told), with the dates of the query not understood.
struct ExpirySearch {
  bool ems = false;
  Date from, to;
  std::string notice;
};
ExpirySearch expiry_search(const Asked& a);
// The certifications of all that expire in the range, as reports 9 and 10 take it.
std::vector<const Expiry*> expiring(const std::vector<Expiry>& all, const ExpirySearch& search);

}  // namespace web
