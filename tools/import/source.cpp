// SOURCE read as tables: an SQLite database through SQLite (read-only), a
// directory of CSV files through the CSV reader over each file's mapped bytes.
#include "tools/import/source.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "records/files.h"
#include "tools/import/csv.h"

namespace fs = std::filesystem;

namespace importer {

bool Source::has(std::string_view table) const {
  return std::find(tables_.begin(), tables_.end(), table) != tables_.end();
}

// Numbers and NULL come back bare and only a text gets quotes, so a message can tell the number 12
// from the text "12", and NULL from a text that reads NULL.
std::string shown(const Cell& cell) {
  std::string text;
  switch (cell.type) {
    case Cell::Type::NUL:
      return "NULL";
    case Cell::Type::INTEGER:
      return std::to_string(cell.integer);
    case Cell::Type::REAL: {
      char buffer[32];
      // Fifteen significant digits show 0.1 as 0.1; seventeen would show the rounding of the
      // double as well.
      std::snprintf(buffer, sizeof buffer, "%.15g", cell.real);
      return buffer;
    }
    case Cell::Type::TEXT:
      break;
  }
  static const char HEX[] = "0123456789ABCDEF";
  std::size_t characters = 0;
  for (std::size_t i = 0; i < cell.text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(cell.text[i]);
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut falls
    // before a character's first byte and does not split it. A text of exactly 40 characters stays
    // whole; the 41st brings the dots.
    if ((b & 0xC0) != 0x80 && ++characters > 40) {
      text += "...";
      break;
    }
    // Control bytes would break a message of one line. A tab, byte 9, becomes \x09: its high half
    // picks 0 from HEX, its low half 9.
    if (b < 32 || b == 127) {
      text += "\\x";
      text += HEX[b >> 4];
      text += HEX[b & 15];
    } else {
      text += static_cast<char>(b);
    }
  }
  return "\"" + text + "\"";
}

namespace {

// ---- SQLite ----

std::string quoted_name(const std::string& name) {
  std::string q = "\"";
  // Within a quoted SQL name a quote is written twice: a"b becomes "a""b". Without this, such a
  // table name would end the name early and change the statement.
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// A walk over one table by a prepared statement. The table owns the statement but only borrows the
// connection, so it must be gone before its SqliteSource is. The texts in its cells point into
// SQLite's memory and hold until the next step.
class SqliteTable : public SourceTable {
 public:
  SqliteTable(sqlite3* db, const std::string& name, std::string& why) : name_(name) {
    // The rowid is asked for first, for where() to name the row. This moves the table's own
    // columns up by one: columns_[0] is result column 1, here and in next(). A table without a
    // rowid fails to prepare, and ok() is then false.
    const std::string sql = "SELECT rowid, * FROM " + quoted_name(name);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
      why = name + ": " + sqlite3_errmsg(db);
      stmt_ = nullptr;
      return;
    }
    for (int c = 1; c < sqlite3_column_count(stmt_); ++c)
      columns_.push_back(sqlite3_column_name(stmt_, c));
    db_ = db;
  }
  ~SqliteTable() override { sqlite3_finalize(stmt_); }
  bool ok() const { return stmt_ != nullptr; }

  bool next(std::vector<Cell>& cells, std::string&) override {
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW) {
      // The end of the table and a failure both return false; only a failure fills error_, which
      // is how the caller tells them apart.
      if (rc != SQLITE_DONE) error_ = name_ + ": " + sqlite3_errmsg(db_);
      return false;
    }
    rowid_ = sqlite3_column_int64(stmt_, 0);
    cells.resize(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const int at = static_cast<int>(c) + 1;
      Cell& cell = cells[c];
      switch (sqlite3_column_type(stmt_, at)) {
        case SQLITE_NULL:
          // The cell is replaced whole, as the caller hands in the same vector for each row and
          // values of the row before would otherwise stay in it.
          cell = Cell{};
          break;
        case SQLITE_INTEGER:
          cell = Cell{.type = Cell::Type::INTEGER, .integer = sqlite3_column_int64(stmt_, at)};
          break;
        case SQLITE_FLOAT:
          cell = Cell{.type = Cell::Type::REAL, .real = sqlite3_column_double(stmt_, at)};
          break;
        // Texts and blobs both come here and are read as text. The text is asked for before its
        // size, because asking may convert the value, and the size must be that of the converted
        // bytes.
        default: {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, at));
          const std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, at));
          cell = Cell{.type = Cell::Type::TEXT, .text = std::string_view(text ? text : "", size)};
        }
      }
    }
    return true;
  }

  // Only members is named by its record number. For other tables the record is ignored and the
  // rowid given: where(16) on activity at rowid 5 is "activity row 5 (SQLite)".
  std::string where(long record) const override {
    if (record > 0 && name_ == "members")
      return "members record " + std::to_string(record) + " (SQLite)";
    return name_ + " row " + std::to_string(rowid_) + " (SQLite)";
  }

 private:
  std::string name_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3_int64 rowid_ = 0;
};

class SqliteSource : public Source {
 public:
  explicit SqliteSource(const fs::path& path) : path_(path) {}
  // SQLite may hand out a handle even when opening fails, so closing it is left to the destructor,
  // which covers both outcomes; closing a null handle does nothing.
  ~SqliteSource() override { sqlite3_close(db_); }

  bool open(std::string& why) {
    const std::string named = path_.string();
    // Read-only also means that a missing file is not created. Without SQLite's mutex the
    // connection may be used by one thread at a time only.
    if (sqlite3_open_v2(named.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      why = named + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot be opened");
      return false;
    }
    sqlite3_stmt* stmt = nullptr;
    // Opening reads little or nothing of the file, so a damaged database is first noticed by this
    // query. The underscore is escaped because LIKE takes a bare one for any character, which
    // would also drop a table named sqliteXdata.
    if (sqlite3_prepare_v2(db_,
                           "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                           -1, &stmt, nullptr) != SQLITE_OK) {
      why = named + " is not an SQLite database that can be read: " + sqlite3_errmsg(db_);
      return false;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
      tables_.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return true;
  }

  Kind kind() const override { return Kind::SQLITE; }
  std::unique_ptr<SourceTable> table(const std::string& name, std::string& why) override {
    auto t = std::make_unique<SqliteTable>(db_, name, why);
    if (!t->ok()) return nullptr;
    return t;
  }
  std::string named(const std::string& table) const override { return table; }
  std::vector<fs::path> files() const override { return {path_}; }

 private:
  fs::path path_;
  sqlite3* db_ = nullptr;
};

// ---- CSV ----

class CsvTable : public SourceTable {
 public:
  // The calls have an order: ok() is asked first, then read_header() makes the reader, and only
  // then may next() be called, which uses the reader without testing it.
  CsvTable(const fs::path& file, std::string name) : file_(file.filename().string()) {
    (void)name;
    opened_ = bytes_.open(file.string(), 1);
  }
  bool ok() const { return opened_; }

  // The header line: false, with why, when there is none.
  bool read_header(std::string& why) {
    // The reader keeps its place, so next() goes on with the line after the header.
    reader_ = std::make_unique<CsvReader>(bytes_.bytes());
    CsvRow header;
    if (!reader_->next(header, why)) {
      // The reader gives no reason when it merely met the end, which on the first line means an
      // empty file.
      why = file_ + (why.empty() ? ": empty, not even the line of the column names" : ": " + why);
      return false;
    }
    for (const CsvField& f : header.fields) columns_.emplace_back(f.text);
    return true;
  }

  bool next(std::vector<Cell>& cells, std::string& bad) override {
    std::string error;
    if (!reader_->next(row_, error)) {
      if (!error.empty()) error_ = file_ + " " + error;
      return false;
    }
    // The caller may keep one string for all rows; left uncleared, one bad line would make the
    // rows after it look bad too.
    bad.clear();
    if (row_.fields.size() != columns_.size()) {
      // A wrong number of fields still returns true, so the reading goes on with the next line.
      // The cells are left as they were and belong to an earlier row.
      bad = where(0) + ": " + std::to_string(row_.fields.size()) +
            (row_.fields.size() == 1 ? " field" : " fields") + ", the line of the column names " +
            std::to_string(columns_.size());
      return true;
    }
    cells.resize(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const CsvField& f = row_.fields[c];
      // An empty field is NULL without quotes and an empty text with them. A text only points at
      // the field's, so it holds until row_ is read again.
      cells[c] =
          f.text.empty() && !f.quoted ? Cell{} : Cell{.type = Cell::Type::TEXT, .text = f.text};
    }
    return true;
  }

  std::string where(long record) const override {
    std::string at = file_ + " line " + std::to_string(row_.line);
    if (record > 0) at += " (record " + std::to_string(record) + ")";
    return at;
  }

 private:
  std::string file_;
  records::RandomFile bytes_;
  bool opened_ = false;
  std::unique_ptr<CsvReader> reader_;
  CsvRow row_;
};

class CsvSource : public Source {
 public:
  explicit CsvSource(const fs::path& dir) : dir_(dir) {}

  bool open(std::string& why) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_, ec)) {
      const std::string name = e.path().filename().string();
      // The size test leaves out a file named just ".csv". The ending is compared by case, so
      // MEMBERS.CSV is no table here.
      if (name.size() > 4 && name.ends_with(".csv") && !name.starts_with("."))
        tables_.push_back(name.substr(0, name.size() - 4));
    }
    if (ec) {
      why = dir_.string() + ": " + ec.message();
      return false;
    }
    // A directory lists its files in no fixed order; sorting gives the tables the same order on
    // each run.
    std::sort(tables_.begin(), tables_.end());
    return true;
  }

  Kind kind() const override { return Kind::CSV; }
  std::unique_ptr<SourceTable> table(const std::string& name, std::string& why) override {
    const fs::path file = dir_ / (name + ".csv");
    auto t = std::make_unique<CsvTable>(file, name);
    if (!t->ok()) {
      why = file.string() + ": cannot be read (not a plain file that can be opened)";
      return nullptr;
    }
    if (!t->read_header(why)) return nullptr;
    return t;
  }
  std::string named(const std::string& table) const override { return table + ".csv"; }
  std::vector<fs::path> files() const override {
    std::vector<fs::path> all;
    for (const std::string& t : tables_) all.push_back(dir_ / (t + ".csv"));
    return all;
  }

 private:
  fs::path dir_;
};

// The 16 bytes compared include the closing zero byte. A shorter file, or one that cannot be
// opened, yields fewer bytes and is refused, and so is an empty file, which SQLite itself would
// take for an empty database.
bool sqlite_header(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[16] = {};
  in.read(head, sizeof head);
  return in.gcount() == 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0;
}

}  // namespace

// The kind of path picks the reader, and either kind must hold a members table to count as an
// export. Links are followed, so a link to a directory is read as CSV.
std::unique_ptr<Source> Source::open(const fs::path& path, std::string& why) {
  const std::string named = path.string();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    why = named + ": no such file or directory";
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    auto csv = std::make_unique<CsvSource>(path);
    if (!csv->open(why)) return nullptr;
    if (!csv->has("members")) {
      why = named +
            " is not an export of trainrec: a directory of CSV files made by trainrec "
            "export --csv holds members.csv";
      return nullptr;
    }
    return csv;
  }
  // Pipes and devices are turned away before sqlite_header() reads from them, which might wait
  // without end on a pipe.
  if (!S_ISREG(st.st_mode)) {
    why = named + " is not an export of trainrec: neither a file nor a directory";
    return nullptr;
  }
  if (!sqlite_header(path)) {
    why = named +
          " is not an export of trainrec: neither an SQLite database (trainrec export -o) "
          "nor a directory of CSV files (trainrec export --csv)";
    return nullptr;
  }
  auto db = std::make_unique<SqliteSource>(path);
  if (!db->open(why)) return nullptr;
  if (!db->has("members")) {
    why = named + " is an SQLite database but not an export of trainrec: it has no table members";
    return nullptr;
  }
  return db;
}

}  // namespace importer
