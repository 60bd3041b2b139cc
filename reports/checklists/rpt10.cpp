// RPT10, report 10: the EMS expiration-date check list. Every current member who
// holds an EMS certification that expires within a range of dates (both ends
// included), with the EMS level, the certificate number and the expiration date,
// by level and then by date. Two phases around SORTER, as RPT09.
#include "records/person.h"
#include "reports/checklists/checklist.h"
#include "reports/programs.h"

namespace programs {

namespace {

// WORKDETL.DAT record, 40 bytes: EMS level (1-3), the expiration date as YYMMDD
// (4-9), name (10-29), certificate number (30-38), two blanks.
constexpr std::size_t RECORD_LENGTH = 40;

const checklists::ExpirationList RPT10 = {
    .program = "RPT10",
    .title = "CHECK LIST - EMS EXPIRATION DATES",
    .form_title_column = 22,
    .page_title_column = 13,
    .record_length = RECORD_LENGTH,
    // A member without an EMS level is never listed, whatever date is stored.
    .expiry = [](const records::PersonRecord& p) -> const std::string* {
      return p.holds_ems() ? &p.ems_expires : nullptr;
    },
    .work_record =
        [](const records::PersonRecord& p, std::string_view digits) {
          std::string r = p.ems_level + std::string(digits) + p.name + p.ems_number;
          r.resize(RECORD_LENGTH, ' ');
          return r;
        },
    .print_captions =
        [](framework::Printout& out) { out.at(39, "TYPE").at(51, "CERT NO.").at(65, "EXP. DATE"); },
    .print_detail =
        [](framework::Printout& out, std::string_view r) {
          out.at(39, r.substr(0, 3))
              .at(51, r.substr(29, 9))
              .at(65, checklists::printed_date(r.substr(3, 6)));
        },
    .name_at = 10,
};

}  // namespace

void rpt10(framework::Console& con) { checklists::run_expiration_list(con, RPT10); }

}  // namespace programs
