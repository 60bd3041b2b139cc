// The hand-off file HDRREC.DAT: the report date the menu hands to a report.
#pragma once

#include <string>
#include <string_view>

#include "platform/temporaries.h"

namespace records {

// The report date handed over by the menu, as three texts of two characters (or
// empty when the menu never accepted that part).
struct ReportDate {
  std::string month, day, year;
  std::string dashed() const { return month + "-" + day + "-" + year; }  // 03-15-85
};

inline constexpr std::string_view HAND_OFF_FILE = "HDRREC.DAT";

// Reads HDRREC.DAT and deletes it. A missing or unreadable file gives an empty
// date: the report prints without one.
ReportDate read_report_date();
// Reads HDRREC.DAT and leaves it on disk, for a report that comes back to its
// printing phase until the operator leaves it; delete_report_date then removes it.
ReportDate peek_report_date();
void delete_report_date();

// Parses the one line of HDRREC.DAT.
ReportDate parse_report_date(std::string_view line);

// The name HRMENU writes the hand-off under before it renames it to HDRREC.DAT,
// mkstemp's pattern of a temporary of the suite (platform/temporaries.h). The
// writer holds an flock lock on it while it writes.
inline constexpr std::string_view HAND_OFF_TEMPORARY = "HDRREC.DAT.trainrec-XXXXXX";
static_assert(platform::temporary_stem(HAND_OFF_TEMPORARY) == HAND_OFF_FILE);

// Removes what writers of HDRREC.DAT stopped before their rename left (a kill -9,
// a power loss): the temporaries of HAND_OFF_TEMPORARY's pattern that
// platform::remove_leftovers takes for a gone writer's (plain files of one name,
// unlocked, a day old). Anything else stays.
void remove_hand_off_leftovers();

}  // namespace records
