// RPT04 - seniority list: every member in the order of the stored seniority
// number, one line each, with appointment date, running number, assignment, rank,
// birth date, age at the report date and the time-lost note. Two phases around
// SORTER: the first writes the key file DATA01.RDX (seniority number and record
// number of every record) and starts SORTER; started again by it, the second
// prints. No entry screen; starts HRMENU when done.
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/params.h"
#include "records/person.h"
#include "records/sortreq.h"
#include "reports/frame/page.h"
#include "reports/frame/pieces.h"
#include "reports/frame/run.h"
#include "reports/personnel/linelist.h"
#include "reports/programs.h"

namespace programs {

namespace {

constexpr std::string_view PROGRAM = "RPT04";
constexpr char KIND = '1';
constexpr records::WorkFile KEY_FILE = records::WorkFile::DATA01_RDX;
// Seniority number (3), DATA01.DAT record number (6), two bytes not used.
constexpr std::size_t KEY_LENGTH = 11;

// The age at the report date from the two-digit years: one less before the
// birthday. A birth year above the report year is one of the century before.
float age_at(const records::ReportDate& date, std::string_view birth) {
  float age = records::number_text(date.year) - records::number_text(birth.substr(4, 2));
  if (age < 0) age += 100;
  float month = records::number_text(birth.substr(0, 2));
  float report_month = records::number_text(date.month);
  float day = records::number_text(birth.substr(2, 2));
  if (month > report_month || (month == report_month && day > records::number_text(date.day)))
    age -= 1;
  return age;
}

// Phase 1: a key for every record of DATA01.DAT, deleted ones too, in record
// order; then SORTER.
[[noreturn]] void write_keys(framework::Console& con) {
  frame::show_please_wait(con);
  records::RandomFile data01;
  records::open_data_file(con, data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::WorkFileWriter keys(con, KEY_FILE);
  records::PersonRecord person;
  records::RecordWalk walk(con, data01, records::RecordWalk::Deleted::KEPT);
  while (walk.next(person))
    keys.append(person.seniority + framework::zero_pad(static_cast<float>(walk.record), 6) + "  ");
  keys.finish();
  records::hand_to_sorter(con, KEY_FILE, PROGRAM, KIND, KEY_LENGTH);
}

struct Rpt04 {
  explicit Rpt04(framework::Console& con) : list(con, {.total_column = 4}) {
    list.heading = [this] { heading(); };
  }
  linelist::LineList list;
  records::RandomFile data01, keys, data05;
  records::PersonRecord person;
  records::RatesRecord rates;

  // The heading counts 4 lines, so a page holds 51 members.
  void heading() {
    framework::Printout& out = list.out;
    frame::start_page(out, list.frame, 32, "SENIORITY LIST", list.date);
    out.at(1, "NAME").at(22, "DATE APP").at(31, "SEN # ASSIGN  RANK").at(53, "DOB    AGE");
    out.at(66, "TIME LOST").end_line();
    out.end_line();
    list.frame.lines = 4;
  }

  // "SEN #" is the place in the printed list; the stored number only orders it.
  void print_member() {
    framework::Printout& out = list.out;
    out.at(1, person.name).at(22, framework::date_text(person.appointed_date));
    out.at(31, frame::plain_number(list.frame.entries + 1)).at(37, person.assignment);
    out.at(44, person.rank).at(50, framework::date_text(person.birth_date));
    out.at(60, frame::plain_number(age_at(list.date, person.birth_date)));
    out.at(64, rates.time_lost.substr(0, 16)).end_line();
  }

  // A key that names a record beyond the end of file ends the list: noted for the
  // closing question, unless the file changed while it was read. Past the end of
  // DATA01.DAT, which the keys were made from, the key file no longer fits it;
  // past the end of DATA05.DAT, the rates file is shorter than the master.
  void past_end(std::size_t key, const records::RandomFile& file) {
    records::leave_if_changed(list.con);
    if (&file == &data01)
      records::note_damage(list.con,
                           "LIST ENDED: KEY " + std::to_string(key) +
                               " OF WORK FILE DATA01.RDX PAST END OF DATA01.DAT",
                           records::DamageIn::WORK_FILE);
    else
      records::note_damage(list.con, "LIST ENDED: DATA01.RDX KEY " + std::to_string(key) +
                                         " PAST END OF " + file.name());
  }

  // One run over the sorted keys. A key naming a record beyond the end of
  // DATA01.DAT or DATA05.DAT (files changed or damaged since the keys were made)
  // ends the list there.
  void run() {
    list.begin();
    for (std::size_t k = 1; k <= keys.count(); ++k) {
      float n = records::number_text(keys.record(k).substr(3, 6));
      std::size_t record = n >= 1 ? static_cast<std::size_t>(n) : 0;
      if (records::read_person(data01, record, person)) {
        past_end(k, data01);
        break;
      }
      records::unpack_person(person);
      if (person.deleted()) continue;
      if (records::read_rates(data05, record, rates)) {
        past_end(k, data05);
        break;
      }
      print_member();
      list.counted();
    }
    list.end();
  }
};

// Phase 2: the list from the sorted keys, again for every "Y"; "N" removes the
// key file and goes back to the menu.
[[noreturn]] void print_list(framework::Console& con) {
  Rpt04 report(con);
  report.list.date = records::read_report_date();
  records::open_data_file(con, report.data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(con, report.keys, std::string(records::work_file_name(KEY_FILE)),
                          KEY_LENGTH);
  records::open_data_file(con, report.data05, "DATA05.DAT", records::RATES_LENGTH);
  frame::print_until_no(con, frame::Closing::CLEARED_SCREEN, report.list.date, {},
                        [&] { report.run(); });
  report.keys.close();
  records::delete_work_file(KEY_FILE);
  frame::leave_to_menu(con, report.list.out);
}

}  // namespace

void rpt04(framework::Console& con) {
  // 1. Start-up, the cursor hidden at the top.
  framework::setup_function_keys(con);
  con.screen.show_cursor(false);
  con.screen.move(1, 1);
  // 2. Sorted keys of our own ready: print them; otherwise make them.
  if (records::sorted_records_ready(con, PROGRAM, KIND, KEY_FILE, KEY_LENGTH)) print_list(con);
  write_keys(con);
}

}  // namespace programs
