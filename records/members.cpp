// The entry of the members a report prints.
#include "records/members.h"

#include "framework/forms.h"

namespace records {

// Loops on the number field until an accepted exit, then lookup_id turns the number into a record.
// With list_all, or on F1 or Backspace under ASKED_AGAIN, it returns false with record and person
// untouched.
bool enter_member_id(framework::Console& con, int row, IdExits exits, bool list_all,
                     int list_all_field, const RandomFile& idx, int16_t entry_count,
                     const RandomFile& data01, std::size_t& record, PersonRecord& person) {
  float id = 0;
  for (;;) {
    // Set afresh on each pass, so the field starts from 1 again after a refused key.
    float current = 1;
    id = framework::enter_number(con, row, 44, 5, 1, 99999, current);
    if (list_all) return false;
    if (exits == IdExits::LOOKED_UP || con.exit_code == framework::EXIT_ACCEPTED) break;
    if (con.exit_code == framework::EXIT_F1 || con.exit_code == framework::EXIT_BACK) return false;
  }
  // For a deleted member record becomes 0, yet person has already been overwritten.
  record = lookup_id(con, idx, entry_count, data01, id, person);
  if (record != 0) return true;
  framework::show_message(con, "INVALID ID NO");
  con.field_no = static_cast<int16_t>(list_all_field);
  return false;
}

}  // namespace records
