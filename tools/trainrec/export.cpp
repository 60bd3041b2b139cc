// trainrec export: the department's data to an SQLite file or to CSV files.
#include "tools/export/export.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "records/department.h"
#include "tools/check/check.h"
#include "tools/cli/commands.h"
#include "tools/cli/misnamed.h"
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

// Whether dir holds nothing but plain files an export writes.
bool holds_only_export(const fs::path& dir) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    const auto& tables = exporter::table_names();
    if (!e.is_regular_file(ec) || e.is_symlink(ec) ||
        std::find_if(tables.begin(), tables.end(),
                     [&](const std::string& t) { return t + ".csv" == name; }) == tables.end())
      return false;
  }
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
  Beside staging;
  if (int error = staging.make(outdir, true))
    return "cannot write " + named + ": " + std::strerror(error);
  const fs::path made = fs::path(staging.path()) / "csv";
  if (std::string error = exporter::write_csv(db, made, bom); !error.empty())
    return named + ": " + error;
  int error = 0;
  if (!exists) {
    if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, outdir.c_str(), RENAME_NOREPLACE) != 0)
      error = errno;
  } else if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, outdir.c_str(), RENAME_EXCHANGE) != 0) {
    // A file system that cannot swap them: the old one goes aside first.
    const fs::path aside = fs::path(staging.path()) / "old";
    if (::rename(outdir.c_str(), aside.c_str()) != 0) {
      error = errno;
    } else if (::rename(made.c_str(), outdir.c_str()) != 0) {
      error = errno;
      ::rename(aside.c_str(), outdir.c_str());
    }
  }
  if (error == EEXIST) return named + " exists; nothing written (use --force to replace it)";
  if (error) return "cannot write " + named + ": " + std::strerror(error);
  return {};  // staging goes with what it replaced
}

}  // namespace

int export_records(const Args& args) {
  std::optional<fs::path> dir, sqlite_file, csv_dir;
  bool force = false, damaged = false, include_private = false, bom = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--schema" && args.size() == 1) {
      std::cout << exporter::schema();
      return 0;
    }
    if (a == "--force") {
      force = true;
    } else if (a == "--damaged") {
      damaged = true;
    } else if (a == "--private") {
      include_private = true;
    } else if (a == "--bom") {
      bom = true;
    } else if (a == "-o" || a == "--csv") {
      if (i + 1 >= args.size())
        return usage_error("export", a + (a == "-o" ? " needs a FILE" : " needs a DIR"));
      if (sqlite_file || csv_dir)
        return usage_error("export", "one output: -o FILE or --csv DIR, once");
      (a == "-o" ? sqlite_file : csv_dir) = fs::path(args[++i]);
    } else if (a == "--schema") {
      return usage_error("export", "--schema goes alone");
    } else if (!dir && !a.starts_with("-")) {
      dir = fs::path(a);
    } else {
      return usage_error("export", not_taken(a));
    }
  }
  if (!sqlite_file && !csv_dir)
    return usage_error("export", "an output is needed: -o FILE.sqlite, -o - or --csv DIR");
  if (sqlite_file && same_ending(sqlite_file->string(), ".csv"))
    return usage_error("export", "-o " + sqlite_file->string() +
                                     " would be an SQLite database, not CSV: --csv DIR writes "
                                     "one CSV file a table into DIR");
  if (csv_dir && is_standard_output(*csv_dir))
    return usage_error("export", "--csv takes a directory, not standard output");
  if (bom && !csv_dir) return usage_error("export", "--bom goes with --csv DIR");
  if (!dir) dir = ".";
  const fs::path output = sqlite_file ? *sqlite_file : *csv_dir;

  std::error_code ec;
  if (!fs::is_directory(*dir, ec)) {
    std::cerr << "trainrec: " << dir->string()
              << (fs::exists(*dir, ec) ? ": not a directory\n" : ": no such directory\n");
    return 1;
  }
  if (std::string misnamed = misnamed_department_files(*dir); !misnamed.empty()) {
    std::cerr << misnamed << "trainrec: nothing written\n";
    return 1;
  }
  if (std::string why = is_standard_output(output) && sqlite_file
                            ? std::string()
                            : output_refusal(*dir, output, {},
                                             csv_dir ? Writes::EXPORT_DIRECTORY : Writes::OUTPUT);
      !why.empty()) {
    std::cerr << "trainrec: " << why << "\n";
    return 1;
  }
  struct stat st {};
  if (!force && !is_standard_output(output) && ::lstat(output.c_str(), &st) == 0) {
    std::cerr << "trainrec: " << output.string()
              << " exists; nothing written (use --force to replace it)\n";
    return 1;
  }
  const std::vector<std::string> findings = check_department(*dir);
  if (!findings.empty() && !damaged) {
    std::cerr << "trainrec: " << findings.front() << "\n"
              << "trainrec: " << dir->string()
              << " does not pass trainrec check; nothing written (--damaged exports what "
                 "can be read)\n";
    return 1;
  }

  exporter::Database db;
  std::vector<std::string> skipped;
  std::string error;
  if (!exporter::fill(db.handle(), *dir, skipped, error, include_private)) {
    std::cerr << "trainrec: " << error << "; nothing written\n";
    return 1;
  }
  for (const std::string& s : skipped) std::cerr << "trainrec: skipped " << s << "\n";
  // A table left empty by an empty file, which nothing above tells (the fifteen
  // teams are rows whatever DATA04.DAT holds).
  for (const records::FileLayout& file : records::DEPARTMENT_FILES) {
    const auto table = std::find_if(exporter::tables().begin(), exporter::tables().end(),
                                    [&](const exporter::Table& t) { return t.file == file.file; });
    if (file.file == records::File::TEAMS || table == exporter::tables().end()) continue;
    struct stat file_st {};
    if (::stat((*dir / file.name).c_str(), &file_st) == 0 && S_ISREG(file_st.st_mode) &&
        file_st.st_size == 0)
      std::cerr << "trainrec: the table " << table->name << " is empty: " << file.name
                << " is empty\n";
  }
  error = sqlite_file ? write_database(db.handle(), output, force)
                      : write_csv(db.handle(), output, force, bom);
  if (!error.empty()) {
    std::cerr << "trainrec: " << error << "\n";
    return 1;
  }
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db.handle(), "SELECT count(*) FROM members", -1, &count, nullptr);
  const long members = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
  sqlite3_finalize(count);
  std::cout << "trainrec: " << members << " member records exported to " << output.string() << "\n";
  return 0;
}

}  // namespace trainrec
