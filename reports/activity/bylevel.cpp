#include "reports/activity/bylevel.h"

namespace activity {

std::array<float, 7> group_figures(const std::array<float, 28>& row, int group) {
  std::array<float, 7> figures{};
  for (int k = 0; k < 7; ++k) figures[k] = row[7 * (group - 1) + k];
  return figures;
}

GroupFound next_member_group(framework::Console& con, const ActivityFiles& files, GroupWalk& walk) {
  for (;; walk.group += 12) {
    records::ActivityRecord& first = walk.levels[0];
    if (records::read_activity(files.data02, walk.group, first)) return GroupFound::END_OF_FILE;

    std::size_t p = records::find_id(files.idx, files.entry_count, records::id_key(first.id));
    if (p == 0) return GroupFound::UNKNOWN_ID;
    records::read_needed_person(con, files.data01, p, walk.member);
    if (walk.member.deleted()) continue;

    // The other five records of the three levels: g+1, g+4, g+5, g+8, g+9.
    for (int i = 1; i < 6; ++i) {
      std::size_t n = walk.group + 4 * static_cast<std::size_t>(i / 2) + i % 2;
      if (records::read_activity(files.data02, n, walk.levels[i])) walk.levels[i].values.fill(0);
    }
    walk.person = p;
    walk.group += 12;
    return GroupFound::MEMBER;
  }
}

}  // namespace activity
