// RPT12, report 12: the master/summary sheet. For one member chosen by ID number,
// or for every listed member in ID order, one page: nearly every field of the
// member's personnel record, and the dates on which the member reached each of the
// 35 achievement levels. After printing it asks whether the same sheets are wanted
// again, then comes back to its entry screen; F1 there goes to the menu.
#include "framework/console.h"
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/achieve.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/members.h"
#include "records/params.h"
#include "records/person.h"
#include "reports/frame/page.h"
#include "reports/frame/report.h"
#include "reports/frame/run.h"
#include "reports/individual/individual.h"
#include "reports/programs.h"

namespace programs {

namespace {

using individual_records::number_date;

const framework::Form FORM_F = {
    .fields = 2,
    .texts = {{1, 1, "FORM-F"},
              {1, 31, "MASTER/SUMMARY SHEET"},
              {1, 71, "F1 = MENU"},
              {7, 31, "LIST ALL PERSONNEL (Y/N) _"},
              {9, 31, "ENTER ID NO  _____"}},
};

// Only bytes 1-186 of DATA00.DAT record 1 are read, and they stand at the start of
// the file whatever length its records have: opened with records of 186 bytes, any
// file that holds them has a record 1.
constexpr std::size_t PARAMS_READ = 186;

// The achievement blocks: five levels each. The captions of the fixed levels
// stand where their blocks put them; the team names of blocks 5-7 all at the
// same columns; the dates of every block at the same columns.
constexpr int BLOCKS = 7;
constexpr std::array<std::array<int, 5>, 4> FIXED_CAPTION_COLUMNS = {
    {{7, 23, 39, 56, 70}, {6, 23, 41, 56, 73}, {8, 22, 40, 55, 71}, {6, 22, 38, 55, 70}}};
constexpr std::array<int, 5> TEAM_CAPTION_COLUMNS = {3, 19, 35, 51, 67};
constexpr std::array<int, 5> DATE_COLUMNS = {5, 21, 38, 54, 70};

struct Rpt12 : frame::ReportRun {
  using ReportRun::ReportRun;
  records::RandomFile data01, idx, data03, data04;
  int16_t entry_count = 0;
  std::string caption_line;  // the eight date captions joined by two blanks
  std::string mcs1, mcs2;    // the names of the two MCS evaluations

  bool list_all = false;
  std::size_t record = 0;  // the member's DATA01.DAT record
  records::PersonRecord person;
  records::AchieveRecord achieve;
  records::TeamsRecord teams;
  frame::PageFrame frame;
};

// Start: the files, the index entry count, the captions and the report date.
void start_up(Rpt12& r) {
  framework::Console& con = r.con;
  framework::clear_screen(con);
  records::open_data_file(con, r.data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(con, r.idx, "DATA01.IDX", records::INDEX_LENGTH);
  records::open_data_file(con, r.data03, "DATA03.DAT", records::ACHIEVE_LENGTH);
  records::open_data_file(con, r.data04, "DATA04.DAT", records::TEAMS_LENGTH);

  records::RandomFile eodctl;
  records::open_data_file(con, eodctl, "EODCTL.DAT", records::CONTROL_LENGTH);
  if (eodctl.count() == 0) records::leave_for_missing_record(con, eodctl, 1);
  r.entry_count = records::entry_count(eodctl);
  eodctl.close();

  records::RandomFile data00;
  records::open_data_file(con, data00, "DATA00.DAT", PARAMS_READ);
  records::ParamsRecord params;
  records::read_needed_params(con, data00, params);
  for (std::size_t i = 0; i < params.captions.size(); ++i)
    r.caption_line += (i ? "  " : "") + params.captions[i];
  r.mcs1 = params.mcs1;
  r.mcs2 = params.mcs2;
  data00.close();

  r.date = records::read_report_date();
}

// Field 1: "Y" lists every member and ends the field loop; any other answer goes
// on to the ID number. An entry that is not accepted ends the field at once:
// Backspace asks it again, as the entry stepped the loop back; a function key
// other than F1 answers nothing, and the loop goes on to the ID number.
void enter_list_all(Rpt12& r) {
  int length = 1;
  std::string current;
  std::string answer = framework::enter_text(r.con, 7, 56, length, current);
  if (r.con.exit_code != framework::EXIT_ACCEPTED) return;
  r.list_all = answer == "Y";
  if (r.list_all) r.con.field_no = 2;
}

// Field 2: the ID number, looked up at once; Enter alone is ID 1. An ID that is
// not in the index or belongs to a deleted member is refused with "INVALID ID NO"
// and asked again, and so is an entry that ended with "-" or a function key other
// than F1. Backspace goes back to field 1.
void enter_id(Rpt12& r) {
  if (records::enter_member_id(r.con, 9, records::IdExits::ASKED_AGAIN, r.list_all, 1, r.idx,
                               r.entry_count, r.data01, r.record, r.person))
    r.achieve = records::member_achievements(r.data03, r.record, r.person);
}

// The entry screen and its field loop, one member until "Y" is answered. F1 goes
// to the menu at once: the paper already stands at the top of a page.
void choose_members(Rpt12& r) {
  framework::Console& con = r.con;
  r.list_all = false;
  framework::paint_form(con, FORM_F);
  framework::run_fields(con, FORM_F, {[&] { enter_list_all(r); }, [&] { enter_id(r); }}, [&] {
    if (con.exit_code == framework::EXIT_F1)
      frame::leave_for_menu(con, r.out, {.eject = frame::Eject::NEVER});
    return true;
  });
}

// In all mode: the first listed member at or after index position, with the
// member's achievement dates; false when there is none.
bool find_member(Rpt12& r, std::size_t& position) {
  records::ListedPerson listed = records::next_listed_person(r.con, r.idx, r.data01, position);
  if (!listed.found) return false;
  position = listed.position;
  r.record = listed.record;
  r.person = std::move(listed.person);
  r.achieve = records::member_achievements(r.data03, r.record, r.person);
  return true;
}

std::string slashed(std::string_view mmddyy) { return framework::date_text(mmddyy, '/'); }
bool is_date(std::string_view mmddyy) { return records::number_text(mmddyy) != 0; }

// The master record: twenty lines, at the top of a page that starts as start
// says. Items whose value is 0 are left out, and an empty line stays a line of its
// own.
void print_master_record(Rpt12& r, frame::PageStart start) {
  framework::Printout& out = r.out;
  const records::PersonRecord& p = r.person;

  frame::begin_page(out, start, r.frame.page);
  out.at(31, "M A S T E R  R E C O R D").at(60, r.date.dashed());
  out.at(70, "PAGE").at(75, r.frame.page, "####").end_line();
  out.end_line();

  out.at(2, "ID NO.").at(9, r.achieve.id, "#####").at(15, "NAME").at(20, p.name);
  out.at(42, "RANK").at(47, p.rank).at(55, "PRESENT ASSIGNMENT").at(75, p.assignment).end_line();

  out.at(2, "ADDRESS").at(10, p.street).at(42, "IMMEDIATE SUPERIOR").at(66, p.superior).end_line();

  out.at(2, "CITY").at(7, p.city).at(25, "ST").at(28, p.state).at(31, "ZIP").at(35, p.zip, "#####");
  out.at(42, "DATE ENTERED FIRE SERVICE").at(72, slashed(p.service_date)).end_line();

  out.at(2, "TELEPHONE").at(12, p.telephone());
  out.at(25, "SSN").at(29, p.ssn_text());
  out.at(42, "DATE APPOINTED TO THIS DEPT").at(72, slashed(p.appointed_date)).end_line();

  out.at(2, "DOB").at(6, slashed(p.birth_date)).at(15, "DRIVR LIC").at(25, p.licence);
  out.at(42, "LEVEL OF CERT").at(56, p.cert_level);
  out.at(63, "EXP DATE").at(72, slashed(p.cert_expires)).end_line();

  out.at(2, "INVTRY").at(9, p.inventory, "####").at(15, "HT").at(18, p.height, "###");
  out.at(23, "WT").at(26, p.weight, "###").at(31, "EYES").at(36, p.eyes);
  out.at(42, "EMS CERT LEVEL").at(57, p.ems_level).at(63, "EXP DATE");
  if (is_date(p.ems_expires)) out.at(72, slashed(p.ems_expires));
  out.end_line();

  out.at(2, "HAIR").at(7, p.hair).at(11, "RACE").at(16, p.race).at(20, "REL").at(24, p.religion);
  out.at(42, "EMS CERT NO").at(54, p.ems_number).at(64, "SENIORITY NO").at(77, p.seniority);
  out.end_line();

  out.at(2, "ID MARKS").at(12, p.id_marks).at(42, "MANUAL ISS'D(Y/N)").at(62, p.manual_issued);
  out.at(67, "DATE");
  if (is_date(p.manual_date)) out.at(72, slashed(p.manual_date));
  out.end_line();

  // The caption of the six team numbers: special team assignments, shortened to
  // fit before column 57 as the sheet has always printed it.
  out.at(42, "SPEC TEAM ASSN");
  for (std::size_t t = 0; t < p.teams.size(); ++t)
    if (p.teams[t] != 0) out.at(57 + 4 * static_cast<int>(t), p.teams[t], "##");
  out.end_line();

  out.at(42, "MCS EVAL   " + r.mcs1 + " (Y/N)").at(63, p.mcs1_done);
  out.at(68, r.mcs2 + " (Y/N)").at(78, p.mcs2_done).end_line();
  out.end_line();

  out.at(2, "PAST DEPTS").at(15, p.past_departments).end_line();
  out.at(2, r.caption_line).end_line();
  for (std::size_t d = 0; d < p.dates.size(); ++d)
    if (p.dates[d] != 0) out.at(2 + 10 * static_cast<int>(d), number_date(p.dates[d], '/'));
  out.end_line();

  out.at(2, "COLLEGE DEGREE (Y/N)").at(23, p.degree).at(27, "TYPE").at(32, p.degree_type);
  out.at(37, "FROM").at(42, p.college).at(67, "DATE");
  if (p.degree_date != 0) out.at(72, number_date(p.degree_date, '/'));
  out.end_line();

  out.at(2, "SPECIAL SKILLS / HOBBIES").at(27, p.skills).end_line();
  out.at(2, "GOALS").at(20, p.goals).end_line();
  out.at(2, "PREFERRED OPERATIONS    ").at(32, p.preferred).end_line();
}

// The achievement summary: seven blocks of five levels, each a caption line, an
// empty line and the line of the dates reached. The last date line is left open:
// the form feed after the sheet, or whatever is printed next, ends it.
void print_achievement_summary(Rpt12& r) {
  framework::Printout& out = r.out;
  out.empty_lines(5);
  out.at(22, "A C H I E V E M E N T   S U M M A R Y").end_line();
  out.empty_lines(2);
  for (int b = 0; b < BLOCKS; ++b) {
    for (int i = 0; i < 5; ++i) {
      const int level = 5 * b + i + 1;
      if (level < records::FIRST_TEAM_LEVEL)
        out.at(FIXED_CAPTION_COLUMNS[b][i], records::LEVEL_CAPTIONS[level - 1]);
      else
        out.at(TEAM_CAPTION_COLUMNS[i], r.teams.name_of(level - records::FIRST_TEAM_LEVEL + 1));
    }
    out.end_line().empty_lines(1);
    for (int i = 0; i < 5; ++i) {
      const float reached = r.achieve.date_of_level(5 * b + i + 1);
      if (reached != 0) out.at(DATE_COLUMNS[i], number_date(reached, '/'));
    }
    if (b < BLOCKS - 1) out.end_line().empty_lines(2);
  }
}

// A printing: "PLEASE WAIT", then the sheet of the member chosen, or of every
// listed member, each sheet after the first on a new page. Page numbers start
// at 1.
void print_sheets(Rpt12& r) {
  frame::show_please_wait(r.con);
  std::size_t position = 1;
  if (r.list_all && !find_member(r, position)) return;  // nobody to list
  r.frame.page = 0;
  records::read_needed_teams(r.con, r.data04, r.teams);
  for (frame::PageStart start = frame::PageStart::ON_THE_PAPER;;
       start = frame::PageStart::FORM_FEED) {
    print_master_record(r, start);
    print_achievement_summary(r);
    if (!r.list_all) return;
    position += 1;
    if (!find_member(r, position)) return;
  }
}

}  // namespace

void rpt12(framework::Console& con) {
  Rpt12 r(con);
  // Start-up: files, index entry count, captions, report date.
  framework::setup_function_keys(con);
  start_up(r);
  for (;;) {
    // Entry: all members, or one by ID number.
    choose_members(r);
    // Printing, again on "Y" after a form feed with the same members; "N" ends
    // the page and goes back to the entry screen.
    bool first_copy = true;
    frame::RunFor what{.all_members = r.list_all};
    if (!r.list_all) {
      what.member_id = framework::trim_number(r.person.id);
      what.member_name = r.person.name;
    }
    frame::print_until_no(con, frame::Closing::OVER_WAIT, r.date, what, [&] {
      if (!first_copy) r.out.form_feed();
      first_copy = false;
      print_sheets(r);
    });
    framework::clear_screen(con);
    r.out.form_feed();
  }
}

}  // namespace programs
