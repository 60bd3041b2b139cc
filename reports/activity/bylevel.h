// What the four by-level reports (RPT21, RPT22, RPT25, RPT26) share besides the
// activity pieces: the table of 3 levels by 28 categories they add into, and the
// walk over the groups of DATA02.DAT, member by member in file order.
#pragma once

#include <array>
#include <cstddef>

#include "framework/console.h"
#include "records/activity.h"
#include "records/person.h"
#include "reports/activity/activity.h"

namespace activity {

// Hours or amounts by level (index 0..2) and category (index 0..27).
using LevelTable = std::array<std::array<float, 28>, 3>;

// The seven figures of group g (1..4) of one level's row: categories 7(g-1)+1 on.
std::array<float, 7> group_figures(const std::array<float, 28>& row, int group);

// Where the walk over DATA02.DAT stands. The six records a group is read from are
// kept here, so the walk allocates nothing once they have grown to full size.
struct GroupWalk {
  std::size_t group = 1;   // first record of the group to check next
  std::size_t person = 0;  // DATA01.DAT record of the member of the group found
  // Record 2(L-1) of level L holds categories 1-14, record 2(L-1)+1 categories
  // 15-28; a record beyond the end of the file holds zeros.
  std::array<records::ActivityRecord, 6> levels;
  records::PersonRecord member;
};

enum class GroupFound {
  MEMBER,       // a group of a member who is not deleted; its records are read
  END_OF_FILE,  // the first record of the next group lies beyond the end
  UNKNOWN_ID,   // the ID number of the next group is not in the index
};

// From walk.group on, the next group whose member is not deleted. The groups of
// deleted members are passed over; the end of the file is tested on the first
// record of each group only, so a group cut short by the end counts as zeros.
// After MEMBER, walk.group is the group after the one found.
GroupFound next_member_group(framework::Console& con, const ActivityFiles& files, GroupWalk& walk);

// Hours of level L (1..3), category c (1..28) in month slot s of the group found.
inline float group_hours(const GroupWalk& walk, int level, int category, int slot) {
  const bool second = category > 14;
  const records::ActivityRecord& rec = walk.levels[2 * (level - 1) + (second ? 1 : 0)];
  return hours_of(rec, records::value_number(slot, category_position(category)));
}

}  // namespace activity
