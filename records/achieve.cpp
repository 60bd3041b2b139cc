// The achievement dates and the team names.
#include "records/achieve.h"

namespace records {

// Cuts the fixed-width fields of one record into a struct. Both readers first copy the record up
// to the end of its last field and take the fields from that copy, then ask the file whether the
// reading faulted. Their true means the record cannot be used, and the two callers answer it
// differently: one falls back on the person's ID, the other leaves the screen.
bool read_achieve(const RandomFile& data03, std::size_t n, AchieveRecord& rec) {
  std::string_view r = data03.record(n);
  if (r.empty()) return true;
  constexpr const Field& DATES = field(File::ACHIEVEMENTS, "date");
  rec.text.assign(r.substr(0, static_cast<std::size_t>(DATES.span().last())));
  const std::string_view text = rec.text;
  rec.id = number_text(field_bytes(text, field(File::ACHIEVEMENTS, "id")));
  for (int k = 0; k < LEVEL_COUNT; ++k) rec.dates[k] = number_text(field_bytes(text, DATES, k));
  return data03.faulted();  // cut while it was read: the bytes are not the record
}

AchieveRecord member_achievements(const RandomFile& data03, std::size_t n,
                                  const PersonRecord& person) {
  AchieveRecord rec;
  if (read_achieve(data03, n, rec)) rec.id = person.id;
  return rec;
}

bool read_teams(const RandomFile& data04, std::size_t n, TeamsRecord& rec) {
  std::string_view r = data04.record(n);
  if (r.empty()) return true;
  constexpr const Field& NAMES = field(File::TEAMS, "name");
  rec.text.assign(r.substr(0, static_cast<std::size_t>(NAMES.span().last())));
  for (int t = 0; t < TEAM_COUNT; ++t) rec.names[t] = field_bytes(rec.text, NAMES, t);
  return data04.faulted();
}

void read_needed_teams(framework::Console& con, const RandomFile& data04, TeamsRecord& rec) {
  // An absent record and a read that faulted both come back as true, so either one leaves here.
  if (read_teams(data04, 1, rec)) leave_for_missing_record(con, data04, 1);
}

}  // namespace records
