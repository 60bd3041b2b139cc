// The department as the web view shows it, read through the record routines the
// reports use: the members as the lists find them, the hours by level, category
// and month as the activity reports add them, one member's page as the reports by
// individual print it. Whole-department figures are kept in a snapshot that is
// taken again when one of the files is replaced or changes.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/achieve.h"
#include "records/department.h"
#include "records/params.h"
#include "records/person.h"
#include "tools/desk/due.h"
#include "tools/desk/settings.h"

namespace web {

// Held while a department file is opened: the read routines' guard of their
// mappings takes a free place without a lock, so the server's threads open their
// files one at a time (and the export, which opens its own, under it too).
std::mutex& file_open_mutex();

// A calendar date, as the department model counts it (the list of what needs
// doing counts the same days).
using Date = records::Date;
using records::date_of_day;
using records::day_number;
using records::iso_text;
using records::parse_date;  // MMDDYY or YYYY-MM-DD
// A date of the files by its first six characters, MMDDYY (records::file_date);
// nothing for a blank or impossible date.
std::optional<Date> file_date(std::string_view mmddyy);
std::string shown_date(const Date& d);   // 03/15/1985
std::string mmddyy_text(const Date& d);  // 031585

// The month slot of a date's month: July is 1.
int record_slot(const Date& d);

// A member as the lists show him, by index order.
struct MemberLine {
  std::size_t record = 0;  // DATA01.DAT record
  int id = 0;
  std::string name, shift, rank, seniority, street, city;
  std::string name_text, shift_text;  // UTF-8, the blanks on the right left off
  float area_code = 0, exchange = 0, line_number = 0;
  bool deleted = false;
  std::string cert_level, cert_expires, ems_level, ems_expires, ems_number;
  std::string manual_issued, mcs1, mcs2;
  std::array<float, 6> teams{};
  std::array<float, records::TEAM_COUNT> team_dates{};  // MMDDYY as numbers, 0 not certified
  unsigned hour_slots = 0;                              // bit s - 1 set: hours in month slot s
  // As records::PersonRecord tells them.
  bool holds_ems() const { return records::holds_ems_level(ems_level); }
  bool on_team(int t) const { return records::on_team_of(teams, t); }
};

// Hours or amounts by level (0..2) and category (0..27).
using LevelTable = std::array<std::array<float, 28>, 3>;

// The files a snapshot was taken of: each one's device, inode, size and time;
// the department's files and the settings of trainrec beside them.
struct FileState {
  std::array<unsigned long long, 5> values{};
  bool operator==(const FileState&) const = default;
};
// The state of a file (its device, inode, size and time), or of none.
FileState file_state(const std::filesystem::path& path);
std::vector<FileState> department_state(const std::filesystem::path& dir);

// The newest date on which something was done in the listed members' records
// (desk::Department::newest), kept until a file changes; none when there is none
// or the files cannot be read.
std::optional<Date> newest_date(const std::filesystem::path& dir);

// What the whole department's pages need.
struct Snapshot {
  std::vector<FileState> state;
  // Why the department cannot be shown (a file missing or damaged), in words;
  // empty when it was read.
  std::string problem;
  std::vector<std::string> notes;  // damage passed over, as the reports note it
  records::ParamsRecord params;
  records::TeamsRecord teams;
  std::vector<MemberLine> members;  // index order
  // Hours of a month slot s at [s - 1] as the monthly reports by level add them,
  // and of the whole year as the annual ones do; amounts at each member's rates.
  std::array<LevelTable, 12> month_hours{}, month_amounts{};
  LevelTable year_hours{}, year_amounts{};
  std::string activity_problem;  // why the hours cannot be shown; empty when added up
  // What needs doing is made of: the listed members' dates, and the due intervals
  // of trainrec.toml with what is wrong in it.
  desk::Department desk;
  desk::Settings settings;
};

// Takes a snapshot of the department in dir.
std::shared_ptr<const Snapshot> take_snapshot(const std::filesystem::path& dir);

// The snapshot of dir kept between requests, taken again when a file changed.
class SnapshotCache {
 public:
  explicit SnapshotCache(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::shared_ptr<const Snapshot> get();
  int taken() const { return taken_; }

 private:
  std::filesystem::path dir_;
  std::mutex taking_;  // held while one is taken
  std::mutex mutex_;
  std::shared_ptr<const Snapshot> current_;
  int taken_ = 0;
};

// The department's files opened read-only (mapped), as they stood when opened.
struct DepartmentFiles {
  std::vector<FileState> state;
  std::string problem;  // the first file that cannot be opened; empty when all are open
  records::Department department;
  const records::RandomFile& file(records::File f) const { return department.file(f); }
};
std::shared_ptr<const DepartmentFiles> open_department(const std::filesystem::path& dir);

// The files of dir kept open between requests, opened again when one of them is
// replaced or changes: a request then maps nothing.
class FilesCache {
 public:
  explicit FilesCache(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::shared_ptr<const DepartmentFiles> get();

 private:
  std::filesystem::path dir_;
  std::mutex mutex_;
  std::shared_ptr<const DepartmentFiles> current_;
};

// One member's page, read when asked.
struct MemberPage {
  std::string problem;     // a file missing or damaged; empty when read
  bool found = false;      // the ID is in the index
  std::size_t record = 0;  // the member's DATA01.DAT record
  records::PersonRecord person;
  records::AchieveRecord achieve;
  records::TeamsRecord teams;
  records::ParamsRecord params;
  // Hours of each level, category and month slot as the file holds them.
  std::array<LevelTable, 12> slot_hours{};
  // The cells of the reports by individual: the chosen month (19, 20) and the
  // whole record year (23, 24), with the amounts at the member's rates; and the
  // year to date, July to the chosen month, added up the same way.
  LevelTable month_hours{}, month_amounts{}, year_hours{}, year_amounts{}, to_date_hours{},
      to_date_amounts{};
  std::array<float, 3> month_totals{}, year_totals{}, month_amount_totals{}, year_amount_totals{},
      to_date_totals{}, to_date_amount_totals{};
  std::array<float, 12> rates{};
};
MemberPage read_member(const DepartmentFiles& files, int id, int month_slot);
MemberPage read_member(const std::filesystem::path& dir, int id, int month_slot);

// A member's hours and dollars as the training hour summaries add them up: the
// values of the chosen month slot and of the whole record year, record by record
// and value by value in file order, each value's dollars at the rate of its own
// month slot.
struct MemberSums {
  std::size_t record = 0;  // DATA01.DAT
  int id = 0;
  std::string name, shift, rank;  // as stored
  float rate = 0;                 // of the chosen month
  float month_hours = 0, month_dollars = 0, year_hours = 0, year_dollars = 0;
};
struct DepartmentSums {
  std::string problem;              // a record missing; empty when added up
  std::vector<MemberSums> members;  // listed ones, in DATA01.DAT record order
};
DepartmentSums member_sums(const DepartmentFiles& files, int month_slot);

// The figures of a report as it prints them: hours by "####.#", totals by
// "##,###.#", amounts by "##,###.##" (one place more than the reports, which
// print "#,###.##" or "#####.##") and amount totals by "###,###.##", blanks on
// the left taken off.
std::string hours_text(float hours);
std::string hours_total_text(float hours);
std::string amount_text(float amount);
std::string amount_total_text(float amount);

// The totals of a table's levels as the reports add them: category by category.
std::array<float, 3> level_totals(const LevelTable& table);

}  // namespace web
