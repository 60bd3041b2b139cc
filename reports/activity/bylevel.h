// What the four by-level reports (RPT21, RPT22, RPT25, RPT26) share besides the
// activity pieces: the table of 3 levels by 28 categories they add into, and the
// walk over the groups of DATA02.DAT, member by member in file order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "framework/console.h"
#include "framework/printout.h"
#include "records/activity.h"
#include "records/person.h"
#include "reports/activity/activity.h"

namespace activity {

// Hours or amounts by level (index 0..2) and category (index 0..27).
using LevelTable = std::array<std::array<float, 28>, 3>;

// The seven figures of group g (1..4) of one level's row: categories 7(g-1)+1 on.
std::array<float, 7> group_figures(const std::array<float, 28>& row, int group);

// Where the walk over DATA02.DAT stands. The records of a group are looked at
// where the file is mapped, not copied: a department of 10000 members has 120000
// of them, and the monthly reports take only 14 of the 168 values of a record.
struct GroupWalk {
  std::size_t group = 1;   // first record of the group to check next
  std::size_t person = 0;  // DATA01.DAT record of the member of the group found
  // The bytes of the group's records: 2(L-1) for level L, categories 1-14, and
  // 2(L-1)+1 for categories 15-28. Empty for a record beyond the end of the file,
  // which holds zeros.
  std::array<std::string_view, 6> levels;
  // The month slots the report takes (one month, or July to June). The walk reads
  // them ahead for the next group while the report adds up the one found.
  int first_slot = 1, last_slot = 12;
};

enum class GroupFound {
  MEMBER,       // a group of a member who is not deleted; its records are read
  END_OF_FILE,  // the first record of the next group lies beyond the end
  UNKNOWN_ID,   // the ID number of the next group is not in the index
};

// From walk.group on, the next group whose member is not deleted. The groups of
// deleted members are passed over; the end of the file is tested on the first
// record of each group only, so a group cut short by the end counts as zeros (and
// is noted as damage, as is a part record at the end). After MEMBER, walk.group is
// the group after the one found.
GroupFound next_member_group(framework::Console& con, const ActivityFiles& files, GroupWalk& walk);

// Calls visit() for the group of every member who is not deleted, in the order of
// DATA02.DAT from its first group, with walk standing at that group. An ID number
// that is not in the index ends the program: unknown_id_message is held on row 24
// until a key, then the report is left.
template <typename Visit>
void for_each_member_group(framework::Console& con, framework::Printout& out,
                           const ActivityFiles& files, GroupWalk& walk,
                           std::string_view unknown_id_message, Visit visit) {
  walk.group = 1;
  for (;;) {
    switch (next_member_group(con, files, walk)) {
      case GroupFound::END_OF_FILE:
        records::leave_if_changed(con);  // nothing of a file cut under the walk is printed
        return;
      case GroupFound::UNKNOWN_ID:
        records::leave_if_changed(con);
        leave_after_message(con, out, unknown_id_message);
      case GroupFound::MEMBER:
        break;
    }
    visit();
  }
}

// Hours of level L (1..3), category c (1..28) in month slot s of the group found.
inline float group_hours(const GroupWalk& walk, int level, int category, int slot) {
  const std::string_view rec = walk.levels[2 * (level - 1) + (category > 14 ? 1 : 0)];
  if (rec.empty()) return 0.0f;
  const int k = records::value_number(slot, category_position(category));
  return value_hours(rec.data() + 7 + 3 * (k - 1));  // value k is at bytes 8 + 3(k-1)
}

// Adds the hours of the group found into the table: every category of every level
// adds its twelve month slots in slot order (July first), each month its own
// single-precision addition.
void add_twelve_months(const GroupWalk& walk, LevelTable& hours);

// Visits every value of the group found that holds hours, as visit(level,
// category, slot, hours): level by level, the record of categories 1-14 before
// the one of 15-28, and within a record value by value, so every category gets
// its months in slot order (July first). A field "000" adds nothing and is passed
// over; runs of them are passed over eight at a time, as most fields of a
// department's file are "000".
template <typename Visit>
void for_each_logged(const GroupWalk& walk, Visit visit) {
  constexpr std::uint64_t ZEROS8 = 0x3030303030303030;  // "00000000"
  for (int i = 0; i < 6; ++i) {
    if (walk.levels[i].empty()) continue;
    const char* values = walk.levels[i].data() + 7;  // value 1 is at bytes 8-10
    const int level = i / 2 + 1;
    const int first_category = i % 2 == 0 ? 1 : 15;
    for (int k = 0; k < 168; k += 8) {  // 24 bytes, eight values
      std::uint64_t w[3];
      std::memcpy(w, values + 3 * k, sizeof w);
      if (w[0] == ZEROS8 && w[1] == ZEROS8 && w[2] == ZEROS8) continue;
      for (int n = k; n < k + 8; ++n) {
        const char* field = values + 3 * n;
        if (field[0] == '0' && field[1] == '0' && field[2] == '0') continue;
        visit(level, first_category + n % 14, n / 14 + 1, value_hours(field));
      }
    }
  }
}

}  // namespace activity
