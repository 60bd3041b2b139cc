// The department read for the web view through the record routines of the reports.
#include "tools/web/department.h"

#include <sys/stat.h>

#include <iostream>

#include "framework/printout.h"
#include "records/activity.h"
#include "records/files.h"
#include "tools/export/export.h"
#include "tools/import/import.h"

namespace fs = std::filesystem;

namespace web {

namespace {

using records::File;

// The last two digits of n, with a leading zero: 7 gives "07", 1985 would give "85". n must not be
// negative.
std::string two(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + char('0' + n % 10);
}

// Takes blanks off the left end only; a text of nothing but blanks becomes empty.
std::string trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The department's files, opened read-only one at a time among the threads;
// an import cut short is finished first (none are opened while it cannot be).
records::Department opened(const fs::path& dir) {
  // Held to the end of the function, so that finishing an import and opening the files are one
  // step to the other threads that take this mutex.
  std::lock_guard<std::mutex> lock(file_open_mutex());
  const importer::Settled settled = importer::settle_import(dir);
  if (!settled.told.empty()) std::cerr << settled.told << "\n";
  if (!settled.error.empty()) {
    std::cerr << "trainrec serve: " << settled.error << "\n";
    // The failure goes on to the callers as a department without files: their check with missing()
    // then reports the first file they need.
    return records::Department{.dir = dir, .files = {}, .misnamed = {}};
  }
  return records::open_department(dir);
}

// The first of files that could not be opened, in words; empty when all were.
std::string missing(const records::Department& d, std::initializer_list<File> files) {
  // Stops at the first one absent, so the order of the caller's list decides which file is named.
  for (File f : files)
    if (!d.present(f))
      return "FILE " + std::string(records::file_name(f)) + " IS MISSING OR UNREADABLE";
  return {};
}

}  // namespace

std::mutex& file_open_mutex() {
  // Made at the first call, which C++ does once even when several threads arrive together.
  static std::mutex m;
  return m;
}

// Reads the first six characters and ignores what follows them; a shorter text has no date.
std::optional<Date> file_date(std::string_view mmddyy) {
  if (mmddyy.size() < 6) return std::nullopt;
  return records::file_date(mmddyy.substr(0, 6));
}

std::string shown_date(const Date& d) {
  return two(d.month) + "/" + two(d.day) + "/" + std::to_string(d.year);
}
// 5 March 1985 gives "030585" here and "03/05/1985" from shown_date; the century is lost, so this
// text alone does not tell 1985 from 2085.
std::string mmddyy_text(const Date& d) { return two(d.month) + two(d.day) + two(d.year % 100); }

int record_slot(const Date& d) { return records::month_slot(d.month); }

// What tells one state of a file from another without reading it: device and inode change when
// another file takes its name, size and time of change when it is written in place. When stat
// fails, values stay as FileState starts them, so a missing file compares equal to itself until it
// appears.
FileState file_state(const fs::path& path) {
  struct stat st {};
  FileState f;
  if (::stat(path.c_str(), &st) == 0)
    f.values = {static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino),
                static_cast<unsigned long long>(st.st_size),
                static_cast<unsigned long long>(st.st_mtim.tv_sec),
                static_cast<unsigned long long>(st.st_mtim.tv_nsec)};
  return f;
}

// The order is fixed, because two states are compared place by place. The settings file is counted
// in, so a change to the settings alone also makes the kept data out of date.
std::vector<FileState> department_state(const fs::path& dir) {
  std::vector<FileState> state;
  for (const records::FileLayout& file : records::DEPARTMENT_FILES)
    state.push_back(file_state(dir / file.name));
  state.push_back(file_state(dir / desk::SETTINGS_FILE));
  return state;
}

std::optional<Date> newest_date(const fs::path& dir) {
  // One answer is kept for all threads, for the directory asked about last. Asking for another
  // directory, or any change in its files' state, reads the department again.
  static std::mutex mutex;
  static fs::path kept_dir;
  static std::vector<FileState> kept_state;
  static std::optional<desk::Date> kept;
  // Taken before the reading below. If a file is written in between, the older state is what is
  // kept, so the next call sees a difference and reads again.
  std::vector<FileState> now = department_state(dir);
  std::lock_guard<std::mutex> lock(mutex);
  if (kept_dir != dir || kept_state != now) {
    const desk::Department d = desk::read_department(dir, false);
    // A department with a problem is kept as having no date, and is not read again until its
    // files' state changes.
    kept = d.problem.empty() ? d.newest : std::nullopt;
    kept_dir = dir;
    kept_state = std::move(now);
  }
  if (!kept) return std::nullopt;
  return (*kept);
}

namespace {

// Copies one member, already unpacked, into the line the pages use. Name and shift are held twice,
// as in the record and as field_text gives them. hour_slots is not set here: take_snapshot fills
// it in once the hours have been added. Teams are numbered from 1 in the record but from 0 in
// team_dates.
MemberLine member_line(const records::PersonRecord& p, std::size_t record,
                       const records::AchieveRecord& achieve) {
  MemberLine m;
  m.record = record;
  m.id = static_cast<int>(p.id);
  m.name = p.name;
  m.shift = p.assignment;
  m.name_text = exporter::field_text(p.name);
  m.shift_text = exporter::field_text(p.assignment);
  m.rank = p.rank;
  m.seniority = p.seniority;
  m.street = p.street;
  m.city = p.city;
  m.area_code = p.area_code;
  m.exchange = p.exchange;
  m.line_number = p.line_number;
  m.deleted = p.deleted();
  m.cert_level = p.cert_level;
  m.cert_expires = p.cert_expires;
  m.ems_level = p.ems_level;
  m.ems_expires = p.ems_expires;
  m.ems_number = p.ems_number;
  m.manual_issued = p.manual_issued;
  m.mcs1 = p.mcs1_done;
  m.mcs2 = p.mcs2_done;
  m.teams = p.teams;
  for (int t = 1; t <= records::TEAM_COUNT; ++t) m.team_dates[t - 1] = achieve.team_date(t);
  return m;
}

// The department's hours added up as the reports by level add them: DATA02.DAT
// group by group in file order, each member who is not deleted, each month its own
// single-precision addition, amounts at the member's rate of the month rounded to
// the cent.
void add_hours(Snapshot& s, const records::RandomFile& data02, const records::RandomFile& idx,
               const records::RandomFile& data01, const records::RandomFile& data05,
               int16_t entry_count, std::vector<unsigned>& slots_of_record) {
  // Records are numbered from 1 and each member has twelve in a row, so groups start at 1, 13, 25
  // and so on. The walk ends at the first group whose first record cannot be read. On a problem it
  // returns at once, leaving in s the sums of the groups before it.
  for (std::size_t group = 1;; group += 12) {
    const std::string_view first = data02.record(group);
    if (first.empty() || data02.faulted()) {
      if (data02.size_bytes() % records::ACTIVITY_LENGTH != 0)
        s.notes.push_back(std::string(records::file_name(File::ACTIVITY)) +
                          " ENDS IN A PART RECORD");
      return;
    }
    const float id = records::activity_id(first);
    // The index turns the ID into the member's record number p, which serves for both DATA01.DAT
    // and DATA05.DAT; 0 means the ID was not found.
    const std::size_t p = records::find_id(idx, entry_count, records::id_key(id));
    if (p == 0) {
      s.activity_problem = std::string(records::file_name(File::ACTIVITY)) + " HOLDS ID NO " +
                           framework::trim_number(id) +
                           ", WHICH THE INDEX DOES NOT HOLD (INVALID ID NO)";
      return;
    }
    const std::string_view person = data01.record(p);
    if (person.empty()) {
      s.activity_problem = "RECORD " + std::to_string(p) + " OF " +
                           std::string(records::file_name(File::PERSONNEL)) + " IS MISSING";
      return;
    }
    // Comes before the checks below, so that a deleted member's short group or missing rates are
    // not reported.
    if (records::deleted_member(person)) continue;
    // A group starting at 13 needs records up to 24. A shorter one is only noted, and the level
    // records it still has are added.
    if (data02.count() < group + 11)
      s.notes.push_back(std::string(records::file_name(File::ACTIVITY)) +
                        " ENDS INSIDE THE RECORDS OF ID NO " + framework::trim_number(id));
    records::RatesRecord rates;
    // read_rates returns true when it fails.
    if (records::read_rates(data05, p, rates)) {
      s.activity_problem = "RECORD " + std::to_string(p) + " OF " +
                           std::string(records::file_name(File::RATES)) + " IS MISSING";
      return;
    }
    // p is within the vector: it has a place for each record of DATA01.DAT plus the unused 0, and
    // record p was just read.
    unsigned& slots = slots_of_record[p];
    for (const records::LevelRecord& l : records::LEVEL_RECORDS) {
      const std::string_view rec = data02.record(group + l.offset);
      if (rec.empty()) continue;
      records::RecordHours hours{};
      records::slot_hours(rec, 1, 12, hours);
      const auto level = static_cast<std::size_t>(l.level - 1),
                 first_category = static_cast<std::size_t>(l.first_category - 1);
      // hours holds fourteen values per month slot, one slot after the other: slot 3, j = 2 is at
      // 14 * 2 + 2 = 30. The year is added value by value beside the month, not from the month
      // sums, because single-precision sums depend on the order of adding.
      for (int slot = 1; slot <= 12; ++slot)
        for (int j = 0; j < 14; ++j) {
          const float h = hours[14 * (slot - 1) + j];
          const float a = records::amount_in_cents(h, rates.rates[slot - 1]);
          s.month_hours[slot - 1][level][first_category + j] += h;
          s.month_amounts[slot - 1][level][first_category + j] += a;
          s.year_hours[level][first_category + j] += h;
          s.year_amounts[level][first_category + j] += a;
          // One bit per month slot, slot 1 being bit 0 and slot 12 bit 11. A bit is set as soon as
          // one value of that month is not zero.
          if (h != 0) slots |= 1u << (slot - 1);
        }
    }
  }
}

}  // namespace

// Reads the whole department once into a Snapshot, which is returned even on failure. problem
// means the department could not be read properly, and what was not reached stays empty;
// activity_problem concerns the hours alone, and the members are still good to show; notes are
// oddities that did not stop the reading.
std::shared_ptr<const Snapshot> take_snapshot(const fs::path& dir) {
  auto s = std::make_shared<Snapshot>();
  // Before the files are opened: a write during the reading then leaves a state that no longer
  // matches, and SnapshotCache takes a new snapshot at the next request.
  s->state = department_state(dir);
  const records::Department d = opened(dir);
  const records::RandomFile &data00 = d.file(File::PARAMS), &data01 = d.file(File::PERSONNEL),
                            &idx = d.file(File::INDEX), &data02 = d.file(File::ACTIVITY),
                            &data03 = d.file(File::ACHIEVEMENTS), &data04 = d.file(File::TEAMS),
                            &data05 = d.file(File::RATES), &eodctl = d.file(File::CONTROL);
  std::string& problem = s->problem;
  // The hours and rates files are not asked for here; without them the members can still be
  // listed, and activity_problem is set further down.
  problem = missing(d, {File::PARAMS, File::PERSONNEL, File::INDEX, File::ACHIEVEMENTS, File::TEAMS,
                        File::CONTROL});
  if (!problem.empty()) return s;
  // The record readers for parameters, teams, persons and rates return true on failure; read_index
  // below returns true on success.
  if (records::read_params(data00, 1, s->params)) {
    problem = "RECORD 1 OF " + std::string(records::file_name(File::PARAMS)) + " IS MISSING";
    return s;
  }
  if (records::read_teams(data04, 1, s->teams)) {
    problem = "RECORD 1 OF " + std::string(records::file_name(File::TEAMS)) + " IS MISSING";
    return s;
  }

  // The members in index order, as the lists in ID order walk them; the listed
  // ones also as the list of what needs doing reads them.
  s->desk = desk::department_of(s->params);
  s->members.reserve(idx.count());
  s->desk.members.reserve(idx.count());
  records::PersonRecord person;
  for (std::size_t e = 1; e <= idx.count(); ++e) {
    records::IndexEntry entry;
    if (!records::read_index(idx, e, entry)) break;
    // The entry points past the members file. The walk stops with a note, keeping the members
    // listed so far.
    if (records::read_person(data01, entry.record, person)) {
      s->notes.push_back("INDEX ENTRY " + std::to_string(e) + " NAMES RECORD " +
                         std::to_string(entry.record) + ", PAST THE END OF " +
                         std::string(records::file_name(File::PERSONNEL)));
      break;
    }
    // Unpacked before member_achievements and member_line, which are given the unpacked record.
    records::unpack_person(person);
    s->members.push_back(member_line(person, entry.record,
                                     records::member_achievements(data03, entry.record, person)));
    // A deleted member stays in members, marked as deleted, but does not enter the desk's list.
    if (!person.deleted()) desk::add_member(s->desk, person, entry.record);
  }
  if (idx.size_bytes() % records::INDEX_LENGTH != 0)
    s->notes.push_back(std::string(records::file_name(File::INDEX)) + " ENDS IN A PART ENTRY");
  // Needs the captions, so it comes after department_of has filled the desk.
  s->settings = desk::read_settings(dir, s->desk.captions);

  const std::string activity_problem = missing(d, {File::ACTIVITY, File::RATES});
  if (activity_problem.empty()) {
    // Indexed by record number, which starts at 1, hence one place more than there are records.
    std::vector<unsigned> slots(data01.count() + 1, 0);
    add_hours(*s, data02, idx, data01, data05, records::entry_count(eodctl), slots);
    // Passes the months with hours on to the member lines by record number. Members whose groups
    // add_hours did not reach have no month set.
    for (MemberLine& m : s->members)
      if (m.record < slots.size()) m.hour_slots = slots[m.record];
  } else {
    s->activity_problem = activity_problem;
  }
  // Asked last, when the reading is over, so that a change at any point of it counts. An earlier
  // problem is kept, as it says more.
  for (File f : {File::PARAMS, File::PERSONNEL, File::INDEX, File::ACTIVITY, File::ACHIEVEMENTS,
                 File::TEAMS, File::RATES})
    if (d.present(f) && d.file(f).changed() && problem.empty())
      problem = "FILE " + std::string(records::file_name(f)) + " CHANGED WHILE BEING READ";
  return s;
}

// Gives the kept snapshot while the files' state is the same and it has no problem; one with a
// problem is taken again at each request. taking_ is always locked before mutex_, and mutex_ is
// held only for a look or an exchange, never during the reading.
std::shared_ptr<const Snapshot> SnapshotCache::get() {
  std::vector<FileState> now = department_state(dir_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ && current_->state == now && current_->problem.empty()) return current_;
  }
  // One taken at a time, the others waiting for it (each taken beside the others,
  // the first requests of a server of 32,767 members took 250 MB each); a look
  // at the kept one does not wait.
  std::lock_guard<std::mutex> taking(taking_);
  {
    // Looked at again, since the thread waited for may just have taken the very snapshot wanted
    // here.
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_ && current_->state == now && current_->problem.empty()) return current_;
  }
  std::shared_ptr<const Snapshot> fresh = take_snapshot(dir_);
  std::lock_guard<std::mutex> lock(mutex_);
  ++taken_;
  // Requests still using the old snapshot keep it alive through their own pointers.
  current_ = fresh;
  return fresh;
}

// Opens the files without reading the members. Unlike take_snapshot, it counts a missing hours or
// rates file as a problem of the whole.
std::shared_ptr<const DepartmentFiles> open_department(const fs::path& dir) {
  auto f = std::make_shared<DepartmentFiles>();
  f->state = department_state(dir);
  f->department = opened(dir);
  f->problem =
      missing(f->department, {File::PARAMS, File::PERSONNEL, File::INDEX, File::ACTIVITY,
                              File::ACHIEVEMENTS, File::TEAMS, File::RATES, File::CONTROL});
  return f;
}

std::shared_ptr<const DepartmentFiles> FilesCache::get() {
  std::vector<FileState> now = department_state(dir_);
  // Held while the files are opened, so other requests wait and then find the new ones. A set with
  // a problem is not reused but opened again.
  std::lock_guard<std::mutex> lock(mutex_);
  if (!current_ || current_->state != now || !current_->problem.empty())
    current_ = open_department(dir_);
  return current_;
}

// Opens the files for this one call, without a cache.
MemberPage read_member(const fs::path& dir, int id, int month_slot) {
  return read_member(*open_department(dir), id, month_slot);
}

namespace {

// The seven cells of a level line into the page from category first (from 0):
// those of the month, the year and the year to date, and the month slots' hours.
void put_cells(MemberPage& page, int level, int first, int position,
               const std::array<records::SevenCells, 3>& cells, const records::RecordHours& hours) {
  // first is the line's first category in the page, from 0; position is where the line starts
  // within its record. The two differ because the page sets all categories side by side. The
  // totals are added to, so each line must be put in once, into a page that starts at zero.
  const auto& [month, year, to_date] = cells;
  for (int k = 0; k < 7; ++k) {
    const std::size_t c = static_cast<std::size_t>(first + k);
    page.month_hours[level][c] = month.hours[k];
    page.month_amounts[level][c] = month.amounts[k];
    page.year_hours[level][c] = year.hours[k];
    page.year_amounts[level][c] = year.amounts[k];
    page.to_date_hours[level][c] = to_date.hours[k];
    page.to_date_amounts[level][c] = to_date.amounts[k];
    page.to_date_totals[level] += to_date.hours[k];
    page.to_date_amount_totals[level] += to_date.amounts[k];
    page.month_totals[level] += month.hours[k];
    page.year_totals[level] += year.hours[k];
    page.month_amount_totals[level] += month.amounts[k];
    page.year_amount_totals[level] += year.amounts[k];
    for (int slot = 1; slot <= 12; ++slot)
      page.slot_hours[slot - 1][level][c] = hours[records::value_number(slot, position + k) - 1];
  }
}

}  // namespace

// The caller has to look at problem first, as found may be true beside it. An empty problem with
// found false means that no member has this ID. month_slot is 1 to 12.
MemberPage read_member(const DepartmentFiles& files, int id, int month_slot) {
  MemberPage page;
  // The reference is to page.problem, after the files' own problem has been copied into it;
  // setting problem below sets the page's.
  std::string& problem = page.problem = files.problem;
  const records::RandomFile &data00 = files.file(File::PARAMS),
                            &data01 = files.file(File::PERSONNEL), &idx = files.file(File::INDEX),
                            &data02 = files.file(File::ACTIVITY),
                            &data03 = files.file(File::ACHIEVEMENTS),
                            &data04 = files.file(File::TEAMS), &data05 = files.file(File::RATES),
                            &eodctl = files.file(File::CONTROL);
  if (!problem.empty()) return page;
  const std::size_t p =
      records::find_id(idx, records::entry_count(eodctl), records::id_key(static_cast<float>(id)));
  if (p == 0) return page;
  if (records::read_person(data01, p, page.person)) {
    problem = "RECORD " + std::to_string(p) + " OF " +
              std::string(records::file_name(File::PERSONNEL)) + " IS MISSING";
    return page;
  }
  records::unpack_person(page.person);
  page.found = true;
  page.record = p;
  page.achieve = records::member_achievements(data03, p, page.person);
  // When both records are missing the later call overwrites the first, so the parameters file is
  // the one named; missing rates are named only if neither is.
  auto record_1_missing = [&](File f) {
    problem = "RECORD 1 OF " + std::string(records::file_name(f)) + " IS MISSING";
  };
  if (records::read_teams(data04, 1, page.teams)) record_1_missing(File::TEAMS);
  if (records::read_params(data00, 1, page.params)) record_1_missing(File::PARAMS);
  records::RatesRecord rates;
  if (records::read_rates(data05, p, rates) && problem.empty())
    problem = "RECORD " + std::to_string(p) + " OF " +
              std::string(records::file_name(File::RATES)) + " IS MISSING";
  page.rates = rates.rates;
  if (!problem.empty()) return page;

  // The cells as the reports by individual add them: one level line of seven
  // categories at a time, its months in slot order.
  const std::size_t group = records::group_start(p);
  // The four lines of a level start at categories 1, 8, 15 and 22. The inner break leaves one
  // level, and the test of problem in this loop then stops the rest.
  for (int level = 1; level <= 3 && problem.empty(); ++level) {
    for (int g = 0; g < 4; ++g) {
      const int first = 7 * g + 1;
      const std::string_view rec = data02.record(records::level_record(group, level, first));
      if (rec.empty() || data02.faulted()) {
        problem = "ACTIVITY RECORDS OF ID NO " + std::to_string(id) + " ARE MISSING";
        break;
      }
      const int position = records::category_position(first);
      records::SevenCells month, year, to_date;
      // The same line over three spans of slots: for month slot 3, the month is 3 to 3, the year 1
      // to 12 and the year to date 1 to 3.
      records::add_month_cells(rec, position, month_slot, month_slot, page.rates.data(), month);
      records::add_month_cells(rec, position, 1, 12, page.rates.data(), year);
      records::add_month_cells(rec, position, 1, month_slot, page.rates.data(), to_date);
      records::RecordHours hours{};
      records::slot_hours(rec, 1, 12, hours);
      put_cells(page, level - 1, first - 1, position, {month, year, to_date}, hours);
    }
  }
  if (data01.changed() || data02.changed())
    problem = "FILE " +
              std::string(records::file_name(data01.changed() ? File::PERSONNEL : File::ACTIVITY)) +
              " CHANGED WHILE BEING READ";
  return page;
}

namespace {

// The sums of one member's six records of levels into m: the year's every value,
// the month's fourteen, added as the summaries add them (a value of no hours
// adds nothing to a sum, so every value may be added). False when a record is
// missing.
bool add_member_hours(const records::RandomFile& data02, std::size_t p, int slot,
                      const records::RatesRecord& rates, MemberSums& m) {
  const std::size_t group = records::group_start(p);
  // The chosen month is a run of fourteen values: for slot 3 it starts at value 29, which is k
  // from 28 to 41 in the loop.
  const int first = records::value_number(slot, 1);
  for (const records::LevelRecord& level : records::LEVEL_RECORDS) {
    const std::string_view rec = data02.record(group + level.offset);
    // A record too short for all its values counts as missing, so the loop never reads past its
    // end.
    if (rec.size() < records::VALUES_END || data02.faulted()) return false;
    const char* values = rec.data() + records::FIRST_VALUE;
    for (int k = 0; k < records::VALUES_PER_RECORD; ++k) {
      const char* field = values + 3 * k;
      // The quick way for a field of digits; a negative result means it is something else, and the
      // text is then read by number_text.
      const int digits = records::digit_tenths(field);
      const float tenths = digits >= 0 ? static_cast<float>(digits)
                                       : records::number_text(std::string_view(field, 3));
      const float hours = records::value_hours(field);
      m.year_hours += hours;
      // k / 14 is the month slot from 0, so each value is priced at its own month's rate: k = 30
      // uses rates[2], the rate of slot 3.
      m.year_dollars += records::value_dollars(rates.rates[k / 14], tenths);
      if (k >= first - 1 && k < first + 13) {
        m.month_hours += hours;
        m.month_dollars += records::value_dollars(rates.rates[slot - 1], tenths);
      }
    }
  }
  return true;
}

}  // namespace

// Walks the members file in record order, not the index, until read_person fails past the last
// record. On a problem the members summed so far stay in the result, so problem has to be looked
// at before they are used.
DepartmentSums member_sums(const DepartmentFiles& files, int slot) {
  DepartmentSums sums;
  if (!files.problem.empty()) {
    sums.problem = files.problem;
    return sums;
  }
  const records::RandomFile &data01 = files.file(File::PERSONNEL),
                            &data02 = files.file(File::ACTIVITY), &data05 = files.file(File::RATES);
  records::PersonRecord person;
  records::RatesRecord rates;
  for (std::size_t p = 1; !records::read_person(data01, p, person); ++p) {
    records::unpack_person(person);
    if (person.deleted()) continue;
    MemberSums m{.record = p,
                 .id = static_cast<int>(person.id),
                 .name = person.name,
                 .shift = person.assignment,
                 .rank = person.rank};
    if (records::read_rates(data05, p, rates)) {
      sums.problem = "RECORD " + std::to_string(p) + " OF " +
                     std::string(records::file_name(File::RATES)) + " IS MISSING";
      return sums;
    }
    // The rate shown is that of the chosen month, while the year's dollars use each month's own.
    m.rate = rates.rates[slot - 1];
    if (!add_member_hours(data02, p, slot, rates, m)) {
      sums.problem =
          "ACTIVITY RECORDS OF ID NO " + framework::trim_number(person.id) + " ARE MISSING";
      return sums;
    }
    sums.members.push_back(std::move(m));
  }
  if (data01.changed() || data02.changed())
    sums.problem =
        "FILE " +
        std::string(records::file_name(data01.changed() ? File::PERSONNEL : File::ACTIVITY)) +
        " CHANGED WHILE BEING READ";
  return sums;
}

// The mask sets the decimals and the width; trimmed() then takes off the blanks it leaves on the
// left.
std::string hours_text(float hours) { return trimmed(framework::edit_mask(hours, "####.#")); }
std::string hours_total_text(float hours) {
  return trimmed(framework::edit_mask(hours, "##,###.#"));
}
std::string amount_text(float amount) { return trimmed(framework::edit_mask(amount, "##,###.##")); }
std::string amount_total_text(float amount) {
  return trimmed(framework::edit_mask(amount, "###,###.##"));
}

// Adds each level's categories in order, in single precision; the result has one total per level,
// level 1 at index 0.
std::array<float, 3> level_totals(const LevelTable& table) {
  std::array<float, 3> totals{};
  for (int level = 0; level < 3; ++level)
    for (float v : table[level]) totals[level] += v;
  return totals;
}

}  // namespace web
