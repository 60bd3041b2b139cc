// RPT13, report 13: special team assignments. For each of the fifteen special
// teams, the members assigned to it or certified for it, with home telephone,
// date certified and present assignment; "NC" marks an assigned member without
// the certification, "**" a certified member who is not assigned. Each team
// starts on a page of its own with page numbers from 1 and ends with its count.
// No entry screen. Two starts with SORTER between them: the first writes a line
// a team and member to WORKDETL.DAT with a sort entry in WORKDETL.RDX; SORTER
// sorts the entries by team and ID; the second prints in that order.
#include <algorithm>
#include <optional>

#include "framework/console.h"
#include "framework/forms.h"
#include "framework/printout.h"
#include "records/achieve.h"
#include "records/files.h"
#include "records/handoff.h"
#include "records/person.h"
#include "records/sortreq.h"
#include "reports/frame/page.h"
#include "reports/frame/report.h"
#include "reports/frame/run.h"
#include "reports/individual/individual.h"
#include "reports/programs.h"

namespace programs {

namespace {

using records::WorkFile;

constexpr std::string_view PROGRAM = "RPT13";
constexpr char REQUEST_KIND = '1';
constexpr std::string_view TITLE = "SPECIAL TEAM ASSIGNMENTS";
constexpr std::size_t LINE_LENGTH = 55;   // a WORKDETL.DAT record
constexpr std::size_t ENTRY_LENGTH = 15;  // a WORKDETL.RDX sort entry
constexpr float LINES_PER_PAGE = 54;      // a page holds 48 lines of members

// One printed line: a member of a team, as WORKDETL.DAT keeps it. Numbers are
// 4-byte single-precision values.
struct TeamLine {
  float team = 0;          // 1-4, 1 to 15
  float id = 0;            // 5-8
  std::string name;        // 9-28
  float area_code = 0;     // 29-32
  float exchange = 0;      // 33-36
  float number = 0;        // 37-40
  float certified = 0;     // 41-44, MMDDYY as a number, 0 when not certified
  std::string assignment;  // 45-49
  std::string mark;        // 50-51: "NC", "**" or two blanks
};                         // 52-55 blanks

void put_value(std::string& record, float value) {
  unsigned char bytes[4];
  records::float_to_single(value, bytes);
  record.append(reinterpret_cast<const char*>(bytes), 4);
}

float value_at(std::string_view record, std::size_t offset) {
  return records::single_to_float(reinterpret_cast<const unsigned char*>(record.data()) + offset);
}

std::string fitted(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

std::string line_record(const TeamLine& line) {
  std::string r;
  r.reserve(LINE_LENGTH);
  put_value(r, line.team);
  put_value(r, line.id);
  r += fitted(line.name, 20);
  put_value(r, line.area_code);
  put_value(r, line.exchange);
  put_value(r, line.number);
  put_value(r, line.certified);
  r += fitted(line.assignment, 5);
  r += fitted(line.mark, 2);
  r.resize(LINE_LENGTH, ' ');
  return r;
}

TeamLine read_line_record(std::string_view r) {
  TeamLine line;
  line.team = value_at(r, 0);
  line.id = value_at(r, 4);
  line.name = r.substr(8, 20);
  line.area_code = value_at(r, 28);
  line.exchange = value_at(r, 32);
  line.number = value_at(r, 36);
  line.certified = value_at(r, 40);
  line.assignment = r.substr(44, 5);
  line.mark = r.substr(49, 2);
  return line;
}

// The sort key of a line: the team right-aligned in two characters, the ID in
// five, then the line's WORKDETL.DAT record number in six digits; two blanks.
std::string sort_entry(int team, float id, std::size_t line_number) {
  std::string t = " " + std::to_string(team);
  return t.substr(t.size() - 2) + records::id_key(id) +
         framework::zero_pad(static_cast<float>(line_number), 6) + "  ";
}

// First start: a line for every team a current member is assigned to or certified
// for, then the sort.
[[noreturn]] void extract_lines(framework::Console& con) {
  frame::show_please_wait(con);
  records::RandomFile data01, data03;
  records::open_data_file(con, data01, "DATA01.DAT", records::PERSON_LENGTH);
  records::open_data_file(con, data03, "DATA03.DAT", records::ACHIEVE_LENGTH);
  records::WorkFileWriter lines(con, WorkFile::WORKDETL_DAT);
  records::WorkFileWriter entries(con, WorkFile::WORKDETL_RDX);

  records::PersonRecord person;
  records::RecordWalk walk(con, data01);
  while (walk.next(person)) {
    const records::AchieveRecord achieve =
        records::member_achievements(data03, walk.record, person);
    // A team given in two places is still one team; numbers outside 1-15 name none.
    for (int t = 1; t <= records::TEAM_COUNT; ++t) {
      const bool assigned = person.on_team(t);
      const float date = achieve.team_date(t);
      if (!assigned && date <= 0) continue;
      TeamLine line{.team = static_cast<float>(t),
                    .id = person.id,
                    .name = person.name,
                    .area_code = person.area_code,
                    .exchange = person.exchange,
                    .number = person.line_number,
                    .certified = date > 0 ? date : 0,
                    .assignment = person.assignment,
                    .mark = !assigned  ? "**"
                            : date > 0 ? "  "
                                       : "NC"};
      lines.append(line_record(line));
      entries.append(sort_entry(t, achieve.id, lines.records()));
    }
  }
  lines.finish();
  entries.finish();
  frame::show_please_wait(con);
  records::hand_to_sorter(con, WorkFile::WORKDETL_RDX, PROGRAM, REQUEST_KIND, ENTRY_LENGTH);
}

struct Rpt13 : frame::ReportRun {
  using ReportRun::ReportRun;
  records::RandomFile lines, entries;
  records::TeamsRecord teams;
  frame::PageFrame frame;  // page number, line count, member count
};

// Second start: the report date, the sorted work files and the team names. Each
// work file is removed as soon as it is open (what is read stays readable), so no
// way out of the report leaves one behind.
void open_sorted_lines(Rpt13& r) {
  r.date = records::read_report_date();
  records::open_data_file(r.con, r.entries, "WORKDETL.RDX", ENTRY_LENGTH);
  records::delete_work_file(WorkFile::WORKDETL_RDX);
  records::open_data_file(r.con, r.lines, "WORKDETL.DAT", LINE_LENGTH);
  records::delete_work_file(WorkFile::WORKDETL_DAT);
  records::RandomFile data04;
  records::open_data_file(r.con, data04, "DATA04.DAT", records::TEAMS_LENGTH);
  records::read_needed_teams(r.con, data04, r.teams);
}

// The name of team t; blanks for a number that names no team.
std::string team_name(const Rpt13& r, float t) {
  if (t < 1 || t > records::TEAM_COUNT) return std::string(14, ' ');
  return r.teams.name_of(static_cast<int>(t));
}

void print_heading(Rpt13& r, float team) {
  framework::Printout& out = r.out;
  frame::start_page(out, r.frame, 14, TITLE, r.date);
  out.at(14, "TEAM").at(19, team, "##").at(22, "-").at(24, team_name(r, team));
  out.at(60, "** = INACTIVE").end_line();
  out.at(60, "NC = NOT CERTIFIED").end_line();
  out.end_line();
  out.at(9, "NAME").at(31, "HOME TELEPHONE").at(47, "DATE CERTIFIED").at(63, "PRESENT ASSGN");
  out.end_line();
  out.end_line();
  r.frame.lines = 7;
}

void print_line(Rpt13& r, const TeamLine& line) {
  r.out.at(6, line.mark).at(9, line.name);
  r.out.at(32, records::telephone_text(line.area_code, line.exchange, line.number));
  r.out.at(48, individual_records::number_date(line.certified, '-'));
  r.out.at(67, line.assignment).end_line();
}

// The count of the team's members; the next team's pages are numbered from 1.
void print_footer(Rpt13& r) {
  const float count = r.frame.entries;
  r.out.end_line();
  r.out.at(9, count, "###").at(13, count == 1 ? "TEAM MEMBER" : "TEAM MEMBERS").end_line();
  r.frame.page = r.frame.lines = r.frame.entries = 0;
}

// A printing: the sorted lines team by team. A team's heading names the team
// whose lines follow it.
void print_report(Rpt13& r) {
  frame::show_please_wait(r.con);
  r.frame.page = r.frame.lines = r.frame.entries = 0;
  std::optional<float> current;
  for (std::size_t e = 1; e <= r.entries.count(); ++e) {
    const std::size_t n =
        static_cast<std::size_t>(records::number_text(r.entries.record(e).substr(7, 6)));
    std::string_view record = r.lines.record(n);
    if (record.empty()) records::leave_for_missing_record(r.con, r.lines, n);
    const TeamLine line = read_line_record(record);
    if (current != line.team) {
      if (current) print_footer(r);
      current = line.team;
      print_heading(r, line.team);
    }
    print_line(r, line);
    r.frame.lines += 1;
    r.frame.entries += 1;
    if (r.frame.lines > LINES_PER_PAGE) print_heading(r, line.team);
  }
  print_footer(r);
}

}  // namespace

void rpt13(framework::Console& con) {
  // Start-up, and which start this is: without our own answered sort request,
  // the lines are taken from the members and sorted.
  framework::setup_function_keys(con);
  framework::clear_screen(con);
  if (!records::sorted_records_ready(con, PROGRAM, REQUEST_KIND, WorkFile::WORKDETL_RDX,
                                     ENTRY_LENGTH))
    extract_lines(con);

  Rpt13 r(con);
  open_sorted_lines(r);
  // The report, again on "Y" from the same sorted lines after a form feed.
  frame::print_until_no(con, frame::Closing::OVER_WAIT, r.date, {}, [&] { print_report(r); });
  // "N": the paper to the top of a new page, and back to the menu.
  frame::leave_to_menu(con, r.out);
}

}  // namespace programs
