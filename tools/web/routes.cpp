// The route table.
#include "tools/web/routes.h"

#include <array>

namespace web {

namespace {

// Finds the route that answers a path by trying a constant table from the top. find_route hands
// each entry to route_matches, which walks pattern and path together and leaves each pair of
// segments to matches; the first entry that fits wins. The number and text found for a placeholder
// come back through reference parameters, the text as a view into the caller's segments, which
// must outlive it.
constexpr auto NOTHING = Needs::NOTHING, SNAPSHOT = Needs::SNAPSHOT, FILES = Needs::FILES,
               PRINTOUT = Needs::PRINTOUT;
constexpr auto KEPT = Keeping::KEPT, MADE_ANEW = Keeping::MADE_ANEW;

// Only the last pattern overlaps the others, so a new route must stand above it or it is never
// reached.
const std::array ROUTES = {
    Route{"/", SNAPSHOT, KEPT, overview_page},
    Route{"/due", SNAPSHOT, KEPT, due_page},
    Route{"/due.csv", SNAPSHOT, KEPT, due_csv},
    Route{"/due.json", SNAPSHOT, KEPT, due_json},
    Route{"/due.ics", SNAPSHOT, KEPT, due_calendar},
    Route{"/members", SNAPSHOT, KEPT, members_page},
    Route{"/members.csv", SNAPSHOT, KEPT, members_csv},
    Route{"/members.json", SNAPSHOT, KEPT, members_json},
    Route{"/members/{n}", FILES, KEPT, member_page},
    Route{"/expirations", SNAPSHOT, KEPT, expirations_page},
    Route{"/expirations.csv", SNAPSHOT, KEPT, expirations_csv},
    Route{"/expirations.json", SNAPSHOT, KEPT, expirations_json},
    Route{"/hours", SNAPSHOT, KEPT, hours_page},
    Route{"/hours/shifts", FILES, KEPT, shift_hours_page},
    Route{"/hours/shifts.csv", FILES, KEPT, shift_hours_csv},
    Route{"/hours/shifts.json", FILES, KEPT, shift_hours_json},
    Route{"/hours/members", FILES, KEPT, member_hours_page},
    Route{"/hours/members.csv", FILES, KEPT, member_hours_csv},
    Route{"/hours/members.json", FILES, KEPT, member_hours_json},
    Route{"/teams", SNAPSHOT, KEPT, teams_page},
    Route{"/teams.csv", SNAPSHOT, KEPT, teams_csv},
    Route{"/teams.json", SNAPSHOT, KEPT, teams_json},
    Route{"/printed", PRINTOUT, MADE_ANEW, printed_page},
    Route{"/printed.csv", PRINTOUT, MADE_ANEW, printed_csv},
    Route{"/printed.json", PRINTOUT, MADE_ANEW, printed_json},
    Route{"/printed/{n}.txt", PRINTOUT, MADE_ANEW, printed_run_text},
    Route{"/printed/{n}.pdf", PRINTOUT, MADE_ANEW, printed_run_pdf},
    Route{"/printed/files/{*}", PRINTOUT, MADE_ANEW, printed_file},
    Route{"/department.sqlite", NOTHING, MADE_ANEW, database_file},  // the export reads the files
    Route{"/style.css", NOTHING, MADE_ANEW, style_sheet_file},
    Route{"/{**}", NOTHING, MADE_ANEW, not_found_page},  // last: every other path
};

// Whether a segment of a path matches one of a pattern, and what it holds for
// "{n}" or "{*}".
bool matches(std::string_view pattern, std::string_view segment, int& number,
             std::string_view& held) {
  // number is not set here, only the text.
  if (pattern == "{*}") {
    held = segment;
    return true;
  }
  if (!pattern.starts_with("{n}")) return pattern == segment;
  const std::string_view after = pattern.substr(3);
  // At least one character must be left for the number: ".txt" alone does not match "{n}.txt".
  if (segment.size() <= after.size() || !segment.ends_with(after)) return false;
  // For "12.txt" against "{n}.txt" the ending has 4 of the 6 characters, so id_number gets "12".
  // held is then the whole segment, ending included.
  const std::optional<int> n = id_number(segment.substr(0, segment.size() - after.size()));
  if (!n) return false;
  number = *n;
  held = segment;
  return true;
}

bool route_matches(const Route& route, const std::vector<std::string>& segments, int& number,
                   std::string_view& held) {
  // Clears what an earlier trial may have left: "/members/5/x" sets number to 5 on "/members/{n}"
  // before that route fails on the extra segment.
  if (route.pattern == "/{**}") {
    number = 0;
    held = {};
    return true;
  }
  // The pattern "/" leaves nothing here, so it matches only a path without segments.
  std::string_view rest = route.pattern.substr(1);  // past the leading "/"
  for (const std::string& segment : segments) {
    // The path has more segments than the pattern.
    if (rest.empty()) return false;
    const std::size_t slash = rest.find('/');
    if (!matches(rest.substr(0, slash), segment, number, held)) return false;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  // Something left over means that the path is too short: "/hours" does not match "/hours/shifts".
  return rest.empty();
}

}  // namespace

std::span<const Route> routes() { return ROUTES; }

// For a route without a placeholder, number and segment keep the values the caller gave them. The
// pointer is into the table and stays valid while the program runs.
const Route* find_route(const std::vector<std::string>& segments, int& number,
                        std::string_view& segment) {
  for (const Route& route : ROUTES)
    if (route_matches(route, segments, number, segment)) return &route;
  // Not reached as long as the table ends with the pattern that takes every path.
  return nullptr;
}

}  // namespace web
