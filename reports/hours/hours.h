// What the two training hour summaries (RPT14 by shift, RPT15 by person) share:
// the month entry of FORM-D, the last day of the chosen month and the date range
// of their headings, a member's hours (and reimbursement dollars) of the month and
// of the record year from the six activity records that carry levels I-III, the
// 4-byte numbers of their work files, and their way out, which removes those files.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "framework/console.h"
#include "framework/forms.h"
#include "records/activity.h"
#include "records/files.h"
#include "records/params.h"
#include "records/person.h"
#include "records/sortreq.h"
#include "reports/frame/run.h"

namespace hours {

// Paints FORM-D and takes the month at row 7, column 45 (Enter alone chooses 1).
// Backspace at the start asks again; a month made negative with "-" is refused
// and asked again; another function key than F1 chooses the current month, 1.
// Returns 1..12, or 0 when F1 was pressed.
int enter_month(framework::Console& con);

// The last day of the month of the given slot: "31", "30", or for February "29"
// when year is divisible by 4 ("00" is) and "28" otherwise.
std::string last_day(int slot, float year);

// The date line of a heading: "02-01-88 TO 02-29-88".
std::string month_range(std::string_view month, std::string_view last_day, std::string_view year);

// A member's sums: hours and dollars of the chosen month and of the record year.
struct MemberHours {
  float month_hours = 0;
  float month_dollars = 0;
  float year_hours = 0;
  float year_dollars = 0;
};

// The hours of the member at DATA01.DAT record p for month slot `slot` and for the
// whole record year, record by record, value by value. With rates, the dollars
// too: every value priced at the rate of its own month slot. A record of the group
// that lies beyond the end of DATA02.DAT ends the report: "ACTIVITY RECORDS OF ID
// NO n ARE MISSING - PRESS ANY KEY" (cut_short). out is the report's printed line.
MemberHours member_hours(framework::Printout& out, const records::RandomFile& data02,
                         const records::PersonRecord& person, std::size_t p, int slot,
                         const records::RatesRecord* rates,
                         std::span<const records::WorkFile> work_files);

// The way out of a summary that cannot go on, with text on row 24: its work
// files go and a page begun is ejected.
inline frame::WayOut cut_short(std::string_view text,
                               std::span<const records::WorkFile> work_files) {
  return {.message = text, .eject = frame::Eject::PAGE_BEGUN, .work_files = work_files};
}

// "RECORD n OF name IS MISSING - PRESS ANY KEY"
std::string missing_record_message(std::size_t n, std::string_view file);

// The 4-byte single-precision numbers of the work files.
void append_single(std::string& record, float value);
float single_at(std::string_view record, std::size_t offset);  // offset from 0

}  // namespace hours
