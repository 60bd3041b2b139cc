// The entry of the members a report prints: every listed member, or one chosen by
// ID number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/console.h"
#include "records/files.h"
#include "records/person.h"

namespace records {

// What an ID number entry ended by anything but Enter does.
enum class IdExits {
  LOOKED_UP,    // the number shown is looked up all the same
  ASKED_AGAIN,  // "-" and the function keys other than F1 ask again; F1 and
                // Backspace end the field unlooked-up
};

// The ID number field at row, column 44, Enter alone being ID 1. When all members
// are listed nothing is looked up. An ID that is not in the index or belongs to a
// deleted member shows "INVALID ID NO" and sets field_no to list_all_field, so
// that the field loop asks the ID number again. True when a member was found:
// record is its DATA01.DAT record (0 after "INVALID ID NO") and person the member.
bool enter_member_id(framework::Console& con, int row, IdExits exits, bool list_all,
                     int list_all_field, const RandomFile& idx, int16_t entry_count,
                     const RandomFile& data01, std::size_t& record, PersonRecord& person);

}  // namespace records
