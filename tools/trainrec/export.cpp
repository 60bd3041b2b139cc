// trainrec export: the department's data to an SQLite file or to CSV files.
#include "tools/export/export.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

#include "records/department.h"
#include "tools/check/check.h"
#include "tools/cli/command.h"
#include "tools/cli/misnamed.h"
#include "tools/cli/settle.h"
#include "tools/desk/calendar.h"
#include "tools/desk/due.h"
#include "tools/desk/settings.h"
#include "tools/outputs/outputs.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

bool same_ending(const std::string& name, std::string_view ending) {
  return name.size() >= ending.size() &&
         records::same_name(std::string_view(name).substr(name.size() - ending.size()), ending);
}

// The database as one SQLite file at target, or on standard output for "-".
std::string write_database(sqlite3* db, const fs::path& target, bool force) {
  sqlite3_int64 size = 0;
  // The database's own bytes where they lie in memory, else a copy.
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
  unsigned char* copy = bytes ? nullptr : sqlite3_serialize(db, "main", &size, 0);
  if (copy) bytes = copy;
  if (!bytes) return target.string() + ": cannot make the database file: out of memory";
  const std::string_view file(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  std::string error;
  if (is_standard_output(target)) {
    error = write_standard_output(file);
  } else {
    Outputs out;
    error = out.add(target, file);
    if (error.empty()) error = out.commit(force);
  }
  sqlite3_free(copy);
  return error;
}

// Whether name is one of the files an export writes.
bool is_export_file(std::string_view name) {
  const auto& tables = exporter::table_names();
  return std::find_if(tables.begin(), tables.end(), [&](const std::string& t) {
           return name.size() == t.size() + 4 && name.starts_with(t) && name.ends_with(".csv");
         }) != tables.end();
}

// Whether dir holds nothing but plain files an export writes.
bool holds_only_export(const fs::path& dir) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
    if (!e.is_regular_file(ec) || e.is_symlink(ec) || !is_export_file(e.path().filename().string()))
      return false;
  return !ec;
}

// The tables and views as CSV files in outdir: written into a directory of this
// command's own beside it, which goes on a signal, and put in place when whole;
// an earlier export at outdir changes places with it.
std::string write_csv(sqlite3* db, const fs::path& outdir, bool force, bool bom) {
  const std::string named = outdir.string();
  struct stat st {};
  const bool exists = ::lstat(outdir.c_str(), &st) == 0;
  if (exists && !force) return named + " exists; nothing written (use --force to replace it)";
  if (exists && S_ISDIR(st.st_mode) && !holds_only_export(outdir))
    return named + " is a directory that holds more than an export's files; nothing written";
  Beside made;
  if (int error = made.make_directory(outdir, is_export_file))
    return "cannot write " + named + ": " + std::strerror(error);
  const mode_t mask = ::umask(0);  // made 0700; it gets the mode of any new directory
  ::umask(mask);
  if (::fchmod(made.fd(), 0777 & ~mask) != 0)
    return "cannot write " + named + ": " + std::strerror(errno);
  if (std::string error = exporter::write_csv(db, made.fd(), bom); !error.empty())
    return named + ": " + error;
  // What stands at outdir, locked while it is moved: under a temporary's name
  // and held by no one, it could be taken for a gone writer's leftover.
  int old = -1;
  if (exists) {
    old = ::open(outdir.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (old >= 0) ::flock(old, LOCK_EX | LOCK_NB);
  }
  int error = 0;
  if (!exists) {
    if (::renameat2(AT_FDCWD, made.path().c_str(), AT_FDCWD, outdir.c_str(), RENAME_NOREPLACE) != 0)
      error = errno;
    else
      made.renamed();
  } else if (::renameat2(AT_FDCWD, made.path().c_str(), AT_FDCWD, outdir.c_str(),
                         RENAME_EXCHANGE) != 0) {
    // A file system that cannot swap them: the old one goes aside first, in
    // place of an empty one of this command's own.
    Beside aside;
    if (int made_aside = S_ISDIR(st.st_mode) ? aside.make_directory(outdir, is_export_file)
                                             : aside.make_file(outdir)) {
      error = made_aside;
    } else if (::rename(outdir.c_str(), aside.path().c_str()) != 0) {
      error = errno;
    } else if (::rename(made.path().c_str(), outdir.c_str()) != 0) {
      error = errno;
      if (::rename(aside.path().c_str(), outdir.c_str()) == 0) aside.renamed();
    } else {
      made.renamed();
    }
  }
  if (old >= 0) ::close(old);
  if (error == EEXIST) return named + " exists; nothing written (use --force to replace it)";
  if (error) return "cannot write " + named + ": " + std::strerror(error);
  return {};  // made goes with what it replaced
}

desk::Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return desk::Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// What needs doing in the department of dir as a calendar at output ("-":
// standard output). The settings must be right: a calendar without the
// intervals they meant to give would pass for a whole one.
int write_calendar(const cli::Parsed& p, const fs::path& dir, const fs::path& output, bool force) {
  const desk::Department department = desk::read_department(dir);
  if (!department.problem.empty())
    return p.fail(dir.string() + ": " + department.problem + "; nothing written");
  for (const std::string& note : department.notes) std::cerr << "trainrec export: " << note << "\n";
  const desk::Settings settings = desk::read_settings(dir, department.captions);
  if (!settings.messages.empty()) {
    for (const std::string& m : settings.messages) p.fail(m);
    return p.fail("nothing written: the settings in " + (dir / desk::SETTINGS_FILE).string() +
                  " must be right first");
  }
  const desk::DueList list = desk::due_list(department, today(), settings);
  const std::string text = desk::calendar_text(
      list, desk::CalendarOptions{.department = desk::department_name(dir), .stamp = {}});
  std::size_t dated = 0;
  for (const desk::DueItem& item : list.items) dated += item.due ? 1 : 0;
  if (is_standard_output(output)) {
    std::cout << text << std::flush;
    if (!std::cout) return p.fail("cannot write standard output");
  } else {
    Outputs out;
    std::string error = out.add(output, text);
    if (error.empty()) error = out.commit(force);
    if (!error.empty()) return p.fail(error);
  }
  std::ostream& told = is_standard_output(output) ? std::cerr : std::cout;
  told << "trainrec: " << dated << " due dates, each with " << desk::REMINDER_DAYS.size()
       << " reminders, written to " << output.string() << "\n";
  if (std::all_of(settings.due_months.begin(), settings.due_months.end(),
                  [](int m) { return m == 0; }))
    told << "trainrec: " << (dir / desk::SETTINGS_FILE).string()
         << " gives no due intervals: the further dates are left out\n";
  return 0;
}

}  // namespace

int export_records(const cli::Parsed& p) {
  if (p.has("--schema")) {
    if (!p.alone("--schema")) return p.usage_error("--schema goes alone");
    std::cout << exporter::schema();
    return 0;
  }
  const std::optional<std::string> sqlite_file = p.value("-o"), csv_dir = p.value("--csv"),
                                   ics_file = p.value("--ics");
  const bool force = p.has("--force"), damaged = p.has("--damaged"),
             include_private = p.has("--private"), bom = p.has("--bom");
  if (!sqlite_file && !csv_dir && !ics_file)
    return p.usage_error("an output is needed: -o FILE.sqlite, -o -, --csv DIR or --ics FILE");
  if (sqlite_file && same_ending(*sqlite_file, ".csv"))
    return p.usage_error("-o " + *sqlite_file +
                         " would be an SQLite database, not CSV: --csv DIR writes one CSV file a "
                         "table into DIR");
  if (csv_dir && is_standard_output(*csv_dir))
    return p.usage_error("--csv takes a directory, not standard output");
  if (bom && !csv_dir) return p.usage_error("--bom goes with --csv DIR");
  if (ics_file && include_private)
    return p.usage_error("--private goes with -o or --csv: a calendar holds no private field");
  const fs::path dir = p.word(0).value_or(".");
  const fs::path output = sqlite_file ? *sqlite_file : csv_dir ? *csv_dir : *ics_file;

  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    return p.fail(dir.string() +
                  (fs::exists(dir, ec) ? ": not a directory" : ": no such directory"));
  if (std::string misnamed = misnamed_department_files(dir); !misnamed.empty()) {
    std::cerr << misnamed;
    return p.fail("nothing written");
  }
  if (int status = finish_cut_short_import(p, dir)) return status;
  if (std::string why = is_standard_output(output) && !csv_dir
                            ? std::string()
                            : output_refusal(dir, output, {},
                                             csv_dir ? Writes::EXPORT_DIRECTORY : Writes::OUTPUT);
      !why.empty())
    return p.fail(why);
  struct stat st {};
  if (!force && !is_standard_output(output) && ::lstat(output.c_str(), &st) == 0)
    return p.fail(output.string() + " exists; nothing written (use --force to replace it)");
  const std::vector<std::string> findings = check_department(dir);
  if (!findings.empty() && !damaged) {
    p.fail(findings.front());
    return p.fail(dir.string() +
                  " does not pass trainrec check; nothing written (--damaged exports what can be "
                  "read)");
  }

  if (ics_file) return write_calendar(p, dir, output, force);

  exporter::Database db;
  std::vector<std::string> skipped;
  std::string error;
  if (!exporter::fill(db.handle(), dir, skipped, error, include_private))
    return p.fail(error + "; nothing written");
  for (const std::string& s : skipped) std::cerr << "trainrec export: skipped " << s << "\n";
  // A table left empty by an empty file, which nothing above tells (the fifteen
  // teams are rows whatever DATA04.DAT holds).
  for (const records::FileLayout& file : records::DEPARTMENT_FILES) {
    const auto table = std::find_if(exporter::tables().begin(), exporter::tables().end(),
                                    [&](const exporter::Table& t) { return t.file == file.file; });
    if (file.file == records::File::TEAMS || table == exporter::tables().end()) continue;
    struct stat file_st {};
    if (::stat((dir / file.name).c_str(), &file_st) == 0 && S_ISREG(file_st.st_mode) &&
        file_st.st_size == 0)
      std::cerr << "trainrec export: the table " << table->name << " is empty: " << file.name
                << " is empty\n";
  }
  error = sqlite_file ? write_database(db.handle(), output, force)
                      : write_csv(db.handle(), output, force, bom);
  if (!error.empty()) return p.fail(error);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db.handle(), "SELECT count(*) FROM members", -1, &count, nullptr);
  const long members = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
  sqlite3_finalize(count);
  // Standard output holds the database alone.
  (is_standard_output(output) ? std::cerr : std::cout)
      << "trainrec: " << members << " member records exported to "
      << (is_standard_output(output) ? "standard output" : output.string()) << "\n";
  return 0;
}

}  // namespace trainrec
