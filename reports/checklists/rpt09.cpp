// RPT09, report 9: the expiration-date check list. Every current member whose
// certification expires within a range of dates (both ends included), with the
// level of certification and the expiration date, by level and then by date.
// Two phases around SORTER; F1 on the date form leads back to HRMENU.
#include "records/person.h"
#include "reports/checklists/checklist.h"
#include "reports/programs.h"

namespace programs {

namespace {

// WORKDETL.DAT record, 35 bytes: level of certification (1-6), the expiration
// date as YYMMDD (7-12), name (13-32), three blanks.
constexpr std::size_t RECORD_LENGTH = 35;

const checklists::ExpirationList RPT09 = {
    .program = "RPT09",
    .title = "CHECK LIST - EXPIRATION DATES",
    .form_title_column = 26,
    .page_title_column = 17,
    .record_length = RECORD_LENGTH,
    .expiry = [](const records::PersonRecord& p) -> const std::string* { return &p.cert_expires; },
    .work_record =
        [](const records::PersonRecord& p, std::string_view digits) {
          std::string r = p.cert_level + std::string(digits) + p.name;
          r.resize(RECORD_LENGTH, ' ');
          return r;
        },
    .print_captions =
        [](framework::Printout& out) { out.at(40, "LEVEL").at(55, "EXPIRATION DATE"); },
    .print_detail =
        [](framework::Printout& out, std::string_view r) {
          out.at(40, r.substr(0, 6)).at(58, checklists::printed_date(r.substr(6, 6)));
        },
    .name_at = 13,
};

}  // namespace

void rpt09(framework::Console& con) { checklists::run_expiration_list(con, RPT09); }

}  // namespace programs
