// What the tests of trainrec import share: a small department of three members
// with a value in every kind of field, the department's files with their times
// (to tell that nothing was written), the edits of an export in SQLite and in
// CSV, and a report run in-process over the department in the current directory.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "command.h"
#include "harness.h"
#include "members.h"
#include "tools/export/export.h"
#include "tools/import/csv.h"
#include "tools/kit/kit.h"

namespace import_fixture {

namespace fs = std::filesystem;

inline const std::vector<std::string> DEPARTMENT_FILES = {"DATA00.DAT", "DATA01.DAT", "DATA01.IDX",
                                                          "DATA02.DAT", "DATA03.DAT", "DATA04.DAT",
                                                          "DATA05.DAT", "EODCTL.DAT"};

// Three members: ADAMS (ID 10, record 1) with a value in every kind of field,
// BAKER (20) and CLARK (30); hours in March and September, rates of 10.25, two
// achievement dates of ADAMS.
inline kit::Department three_members() {
  kit::Department d;
  kit::Member adams = test_members::member(10, "ADAMS, SUE")
                          .address("12 ELM ST", "OAK PARK", 1234)
                          .phone(708, 313, 739)
                          .shift("A")
                          .rank("FF")
                          .seniority("  7")
                          .teams({3, 0, 0, 0, 0, 0});
  adams.inventory = 1234;
  adams.height = 66;
  adams.cert_level = "FF II";
  adams.cert_expires = "041085";
  adams.ems_level = "EMT";
  adams.ems_expires = "050185";
  adams.manual_issued = "N";
  adams.dates = {"010185", "020285", "", "", "", "", "", ""};
  d.members.push_back(adams);
  kit::Member baker = test_members::member(20, "BAKER, TOM").shift("B").rank("LT");
  baker.cert_level = "FF I";
  baker.cert_expires = "050185";
  d.members.push_back(baker);
  d.members.push_back(test_members::member(30, "CLARK, ANN").shift("C").rank("FF"));
  for (std::size_t i = 0; i < d.members.size(); ++i) {
    kit::Activity& a = d.activity.emplace_back();
    a.set(1, 2, 9, 25 + static_cast<int>(i));  // March, level 1, category 2
    a.set(2, 15, 3, 10);                       // September, level 2, category 15
    kit::Rates& r = d.rates.emplace_back();
    r.rates.fill("10.25");
  }
  d.achievements.resize(3);
  d.achievements[0][0] = "031570";
  d.achievements[0][22] = "060184";  // team 3
  for (int c = 1; c <= 28; ++c)
    d.params.categories[c - 1] = "C0" + std::string(c < 10 ? "0" : "") + std::to_string(c);
  d.params.captions = {"PHYSICAL", "CPR CARD", "HEPATITS", "RESP FIT",
                       "TB SKINT", "DRIVERLC", "SCBA FIT", "HAZ AWAR"};
  d.params.mcs1 = "MC1";
  d.params.mcs2 = "MC2";
  d.team_names = {"HAZMAT", "DIVE", "HIGH ANGLE"};
  return d;
}

// A file's bytes and the time it was last changed.
struct Stored {
  std::string bytes;
  std::int64_t changed_ns = 0;
  bool operator==(const Stored&) const = default;
};
inline std::map<std::string, Stored> department(const fs::path& dir = ".") {
  std::map<std::string, Stored> files;
  for (const std::string& name : DEPARTMENT_FILES) {
    struct stat st {};
    if (::lstat((dir / name).c_str(), &st) != 0) continue;
    files[name] = {command::read(dir / name),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  return files;
}

// Every name in dir and below it, hidden ones too: what an import may leave.
inline std::vector<std::string> listing(const fs::path& dir = ".") {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// SQL run on an SQLite file; the error, or "".
inline std::string sql(const std::string& file, const std::string& statements) {
  sqlite3* db = nullptr;
  std::string error;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return "cannot open " + file;
  char* message = nullptr;
  if (sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
    error = message ? message : "failed";
  sqlite3_free(message);
  sqlite3_close(db);
  return error;
}

// A CSV file as rows of texts (the header first), written back as the export
// writes it unless told otherwise.
struct Csv {
  std::vector<std::vector<std::string>> rows;

  static Csv read(const fs::path& file) {
    Csv csv;
    const std::string bytes = command::read(file);
    importer::CsvReader reader(bytes);
    importer::CsvRow row;
    std::string error;
    while (reader.next(row, error)) {
      std::vector<std::string>& r = csv.rows.emplace_back();
      for (const importer::CsvField& f : row.fields) r.emplace_back(f.text);
    }
    EXPECT_EQ(error, "") << file;
    return csv;
  }
  std::size_t column(const std::string& name) const {
    for (std::size_t c = 0; c < rows[0].size(); ++c)
      if (rows[0][c] == name) return c;
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
  // The cell of column name in the data row whose column key holds value.
  std::string& at(const std::string& key, const std::string& value, const std::string& name) {
    const std::size_t k = column(key), c = column(name);
    for (std::size_t r = 1; r < rows.size(); ++r)
      if (rows[r][k] == value) return rows[r][c];
    ADD_FAILURE() << "no row with " << key << " " << value;
    return rows[0][c];
  }
  void write(const fs::path& file, bool bom = false, const char* line_end = "\r\n") const {
    std::string out = bom ? "\xef\xbb\xbf" : "";
    for (const auto& r : rows) {
      for (std::size_t c = 0; c < r.size(); ++c)
        out += (c ? "," : "") + exporter::csv_field(r[c], r[c].empty());
      out += line_end;
    }
    kit::write_bytes(file, out);
  }
};

// The bytes a report run prints over the department in the current directory
// with the report date 03/15/85, given keys ("" when it asked for one more).
inline std::string printed(void (*program)(framework::Console&), std::string_view keys) {
  kit::write_bytes("HDRREC.DAT", "\"03\",\"15\",\"85\"\r\n");
  Rig rig;
  rig.type(keys);
  try {
    rig.run(program);
  } catch (const platform::KeysExhausted&) {
    return "";
  }
  fs::remove("HDRREC.DAT");
  return rig.printer.bytes();
}

}  // namespace import_fixture
