// trainrec export, the writing side: the database's tables and views as CSV
// files. Where the files go, and how they take their place, is the command's.
#include "platform/write.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/export/export.h"

namespace exporter {

namespace {

std::string reason(int error) { return std::strerror(error); }

}  // namespace

std::string csv_field(std::string_view text, bool null) {
  if (null) return {};
  if (!text.empty() && text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

namespace {

// The rows of a table or view as a CSV file: a header line of the column names,
// then a line a row, each ended by CR LF.
int write_table_csv(sqlite3* db, int dirfd, const std::string& name, bool bom, std::string& error,
                    ValuesDigest* digest = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "SELECT * FROM \"" + name + "\"";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    error = name + ": " + sqlite3_errmsg(db);
    return -1;
  }
  const std::string file = name + ".csv";
  int fd =
      ::openat(dirfd, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    sqlite3_finalize(stmt);
    return errno;
  }
  const int columns = sqlite3_column_count(stmt);
  std::string out = bom ? "\xef\xbb\xbf" : "";
  for (int c = 0; c < columns; ++c) {
    out += (c ? "," : "") + csv_field(sqlite3_column_name(stmt, c), false);
    if (digest) digest->field(sqlite3_column_name(stmt, c));
  }
  out += "\r\n";
  if (digest) digest->end_line();
  int result = 0;
  int rc;
  while (result == 0 && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      if (c) out += ',';
      const int type = sqlite3_column_type(stmt, c);
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      const std::string_view value(text ? text : "",
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        out += value;
      else
        out += csv_field(value, type == SQLITE_NULL);
      if (digest) digest->field(value);
    }
    out += "\r\n";
    if (digest) digest->end_line();
    if (out.size() > (1 << 20)) {
      result = platform::write_all(fd, out);
      out.clear();
    }
  }
  if (result == 0 && rc != SQLITE_DONE) {
    error = name + ": " + sqlite3_errmsg(db);
    result = -1;
  }
  sqlite3_finalize(stmt);
  if (result == 0) result = platform::write_all(fd, out);
  if (result == 0 && ::fsync(fd) != 0) result = errno;
  if (::close(fd) != 0 && result == 0) result = errno;
  return result;
}

bool is_view(const std::string& name) {
  if (name == EXPORTED_FROM) return false;
  for (const Table& t : tables())
    if (t.name == name) return false;
  return true;
}

// A view's CSV file in the table of what the export was made of.
bool note_view(sqlite3* db, const std::string& name, const std::string& digest,
               std::string& error) {
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "INSERT INTO " + std::string(EXPORTED_FROM) + " VALUES (?, NULL, ?)";
  const std::string file = name + ".csv";
  bool done = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK;
  done = done && sqlite3_bind_text(stmt, 1, file.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_text(stmt, 2, digest.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_step(stmt) == SQLITE_DONE;
  if (!done) error = std::string(EXPORTED_FROM) + ": " + sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return done;
}

}  // namespace

std::string write_csv(sqlite3* db, int dirfd, bool bom) {
  int error = 0;
  std::string message;
  // What the export was made of goes last, with the digests of the views' files.
  for (const std::string& name : table_names()) {
    if (error) break;
    if (name == EXPORTED_FROM) continue;
    if (!is_view(name)) {
      error = write_table_csv(db, dirfd, name, bom, message);
      continue;
    }
    ValuesDigest digest;
    error = write_table_csv(db, dirfd, name, bom, message, &digest);
    if (!error && !note_view(db, name, digest.hex(), message)) error = -1;
  }
  if (!error) error = write_table_csv(db, dirfd, std::string(EXPORTED_FROM), bom, message);
  if (!error && ::fsync(dirfd) != 0) error = errno;
  if (error < 0) return message;
  return error ? reason(error) : std::string();
}

}  // namespace exporter
