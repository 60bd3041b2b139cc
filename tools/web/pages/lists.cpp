// The lists behind the pages.
#include "tools/web/pages/lists.h"

#include <algorithm>

#include "records/person.h"
#include "tools/web/pages/pieces.h"

namespace web {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool name_holds(std::string_view name, std::string_view part) {
  return std::search(name.begin(), name.end(), part.begin(), part.end(),
                     [](char a, char b) { return lower(a) == lower(b); }) != name.end();
}

// A date of the query, or the one given when the query has none or one not
// understood (said in notice).
Date query_date(const Asked& a, const char* field, Date otherwise, std::string& notice) {
  const std::string text = query_value(a.query, field);
  if (text.empty()) return otherwise;
  if (std::optional<Date> d = parse_date(text)) return *d;
  notice += "The date \"" + text + "\" is not understood (MMDDYY or YYYY-MM-DD). ";
  return otherwise;
}

}  // namespace

MemberSearch member_search(const Asked& a) {
  MemberSearch search{.q = trimmed(query_value(a.query, "q")),
                      .shift = query_value(a.query, "shift"),
                      .sort = query_value(a.query, "sort")};
  if (search.sort != "name" && search.sort != "seniority") search.sort = "id";
  return search;
}

std::vector<const MemberLine*> members_found(const Snapshot& s, const MemberSearch& search) {
  std::vector<const MemberLine*> found;
  const std::optional<int> id = id_number(search.q);
  for (const MemberLine& m : s.members) {
    if (!search.shift.empty() && m.shift_text != trimmed(search.shift)) continue;
    if (!search.q.empty() && !(id && m.id == *id) && !name_holds(m.name_text, search.q)) continue;
    found.push_back(&m);
  }
  if (search.sort == "name")
    std::stable_sort(found.begin(), found.end(),
                     [](const MemberLine* a, const MemberLine* b) { return a->name < b->name; });
  if (search.sort == "seniority")
    std::stable_sort(found.begin(), found.end(), [](const MemberLine* a, const MemberLine* b) {
      return records::number_text(a->seniority) < records::number_text(b->seniority);
    });
  return found;
}

std::vector<Expiry> expiries(const Snapshot& s, bool ems) {
  std::vector<Expiry> out;
  for (const MemberLine& m : s.members) {
    if (m.deleted) continue;
    if (ems && m.ems_level == "   ") continue;
    const std::string& stored = ems ? m.ems_expires : m.cert_expires;
    out.push_back(Expiry{.member = &m,
                         .level = ems ? m.ems_level : m.cert_level,
                         .number = ems ? m.ems_number : std::string(),
                         .stored = stored,
                         .value = date_value(stored),
                         .date = file_date(stored)});
  }
  std::stable_sort(out.begin(), out.end(), [](const Expiry& a, const Expiry& b) {
    if (a.value != b.value) return a.value < b.value;
    return a.member->name < b.member->name;
  });
  return out;
}

ExpirySearch expiry_search(const Asked& a) {
  ExpirySearch search;
  search.ems = query_value(a.query, "kind") == "ems";
  search.from = query_date(a, "from", a.as_of, search.notice);
  search.to = query_date(a, "to", date_of_day(day_number(a.as_of) + 90), search.notice);
  return search;
}

std::vector<const Expiry*> expiring(const std::vector<Expiry>& all, const ExpirySearch& search) {
  const float low = date_value(search.from), high = date_value(search.to);
  std::vector<const Expiry*> in_range;
  for (const Expiry& e : all)
    if (e.value >= low && e.value <= high) in_range.push_back(&e);
  return in_range;
}

}  // namespace web
