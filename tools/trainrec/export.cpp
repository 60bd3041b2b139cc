// trainrec export: the department's data to an SQLite file or to CSV files.
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "tools/export/export.h"
#include "tools/trainrec/check.h"
#include "tools/trainrec/commands.h"
#include "tools/trainrec/outputs.h"

namespace fs = std::filesystem;

namespace trainrec {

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
    } else if ((a == "-o" || a == "--csv") && i + 1 < args.size() && !sqlite_file && !csv_dir) {
      (a == "-o" ? sqlite_file : csv_dir) = fs::path(args[++i]);
    } else if (!dir && !a.starts_with("-")) {
      dir = fs::path(a);
    } else {
      return usage();
    }
  }
  if (!sqlite_file && !csv_dir) return usage();
  if (bom && !csv_dir) return usage();
  if (!dir) dir = ".";
  const fs::path output = sqlite_file ? *sqlite_file : *csv_dir;

  std::error_code ec;
  if (!fs::is_directory(*dir, ec)) {
    std::cerr << "trainrec: " << dir->string()
              << (fs::exists(*dir, ec) ? ": not a directory\n" : ": no such directory\n");
    return 1;
  }
  if (std::string why = output_refusal(*dir, output); !why.empty()) {
    std::cerr << "trainrec: " << why << "\n";
    return 1;
  }
  struct stat st {};
  if (!force && ::lstat(output.c_str(), &st) == 0) {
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
  error = sqlite_file ? exporter::write_sqlite(db.handle(), output, force)
                      : exporter::write_csv(db.handle(), output, force, bom);
  if (!error.empty()) {
    std::cerr << "trainrec: " << output.string() << ": " << error << "\n";
    return 1;
  }
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db.handle(), "SELECT count(*) FROM members", -1, &count, nullptr);
  const long members = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
  sqlite3_finalize(count);
  std::cout << "trainrec: " << members << " member records exported to " << output.string()
            << "\n";
  return 0;
}

}  // namespace trainrec
