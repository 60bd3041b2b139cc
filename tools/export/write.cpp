// trainrec export, the writing side: the database as one SQLite file, or its
// tables and views as CSV files in a directory; either is made beside its name and
// renamed into place only when whole, so that nothing under the name (a link
// included) is written through, and an existing output stays unless told.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <set>

#include "tools/export/export.h"

namespace fs = std::filesystem;

namespace exporter {

namespace {

std::string reason(int error) { return std::strerror(error); }

mode_t new_file_mode(mode_t mode) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mode & ~mask;
}

// The place beside target where its replacement is made: ".NAME.XXXXXX".
std::string beside(const fs::path& target) {
  const fs::path dir = target.parent_path();
  return ((dir.empty() ? fs::path(".") : dir) / ("." + target.filename().string() + ".XXXXXX"))
      .string();
}

void sync_directory_of(const fs::path& target) {
  const fs::path dir = target.parent_path();
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Renames made into place without replacing anything that stands there; the
// error number, EEXIST when something does.
int rename_new(const std::string& made, const fs::path& target) {
  if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot refuse a replacement in the rename itself.
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) return EEXIST;
  return ::rename(made.c_str(), target.c_str()) == 0 ? 0 : errno;
}

const std::string EXISTS = "exists; nothing written (use --force to replace it)";

}  // namespace

std::string write_sqlite(sqlite3* db, const fs::path& target, bool force) {
  sqlite3_int64 size = 0;
  // The database's own bytes where they lie in memory, else a copy.
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
  unsigned char* copy = bytes ? nullptr : sqlite3_serialize(db, "main", &size, 0);
  if (copy) bytes = copy;
  if (!bytes) return "cannot make the database file: out of memory";
  std::string made = beside(target);
  int fd = ::mkostemp(made.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    sqlite3_free(copy);
    return reason(error);
  }
  int error = ::fchmod(fd, new_file_mode(0666)) == 0 ? 0 : errno;
  if (!error) error = write_all(fd, {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)});
  sqlite3_free(copy);
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error) {
    if (force)
      error = ::rename(made.c_str(), target.c_str()) == 0 ? 0 : errno;
    else
      error = rename_new(made, target);
  }
  if (error) {
    ::unlink(made.c_str());
    return error == EEXIST ? EXISTS : reason(error);
  }
  sync_directory_of(target);
  return {};
}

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
int write_table_csv(sqlite3* db, int dirfd, const std::string& name, bool bom,
                    std::string& error) {
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "SELECT * FROM \"" + name + "\"";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    error = name + ": " + sqlite3_errmsg(db);
    return -1;
  }
  const std::string file = name + ".csv";
  int fd = ::openat(dirfd, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
  if (fd < 0) {
    sqlite3_finalize(stmt);
    return errno;
  }
  const int columns = sqlite3_column_count(stmt);
  std::string out = bom ? "\xef\xbb\xbf" : "";
  for (int c = 0; c < columns; ++c)
    out += (c ? "," : "") + csv_field(sqlite3_column_name(stmt, c), false);
  out += "\r\n";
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
    }
    out += "\r\n";
    if (out.size() > (1 << 20)) {
      result = write_all(fd, out);
      out.clear();
    }
  }
  if (result == 0 && rc != SQLITE_DONE) {
    error = name + ": " + sqlite3_errmsg(db);
    result = -1;
  }
  sqlite3_finalize(stmt);
  if (result == 0) result = write_all(fd, out);
  if (result == 0 && ::fsync(fd) != 0) result = errno;
  if (::close(fd) != 0 && result == 0) result = errno;
  return result;
}

std::set<std::string> csv_file_names() {
  std::set<std::string> names;
  for (const std::string& name : table_names()) names.insert(name + ".csv");
  return names;
}

// Whether the directory holds nothing but plain files an export writes.
bool holds_only_export(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return false;
  }
  const std::set<std::string> ours = csv_file_names();
  bool only = true;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (!ours.count(name) || ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      only = false;
  }
  ::closedir(d);
  return only;
}

// Removes what an export made or replaced at path: a directory of its files, or
// one file or link.
void remove_export(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(path.c_str());
    return;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    for (const std::string& name : csv_file_names()) ::unlinkat(fd, name.c_str(), 0);
    ::close(fd);
  }
  ::rmdir(path.c_str());
}

}  // namespace

std::string write_csv(sqlite3* db, const fs::path& outdir, bool force, bool bom) {
  struct stat st {};
  const bool exists = ::lstat(outdir.c_str(), &st) == 0;
  if (exists && !force) return EXISTS;
  if (exists && S_ISDIR(st.st_mode) && !holds_only_export(outdir))
    return "is a directory that holds more than an export's files; nothing written";

  std::string made = beside(outdir);
  if (!::mkdtemp(made.data())) return reason(errno);
  int dirfd = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int error = dirfd < 0 ? errno : 0;
  std::string message;
  if (!error) error = ::fchmod(dirfd, new_file_mode(0777)) == 0 ? 0 : errno;
  for (const std::string& name : table_names()) {
    if (error) break;
    error = write_table_csv(db, dirfd, name, bom, message);
  }
  if (!error && ::fsync(dirfd) != 0) error = errno;
  if (dirfd >= 0) ::close(dirfd);

  if (!error && !exists) {
    error = rename_new(made, outdir);
  } else if (!error) {
    // The new directory and what stands at the name change places in one step;
    // where the file system cannot, the old one goes aside first.
    if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, outdir.c_str(), RENAME_EXCHANGE) != 0) {
      std::string aside = beside(outdir);
      if (!::mkdtemp(aside.data()) || ::rmdir(aside.c_str()) != 0) {
        error = errno;  // a free name was not to be had
      } else if (::rename(outdir.c_str(), aside.c_str()) != 0) {
        error = errno;
      } else if (::rename(made.c_str(), outdir.c_str()) != 0) {
        error = errno;
        ::rename(aside.c_str(), outdir.c_str());
      } else {
        made = aside;
      }
    }
  }
  remove_export(made);  // what was made, when it failed; else what it replaced
  if (error == EEXIST) return EXISTS;
  if (error < 0) return message;
  if (error) return reason(error);
  sync_directory_of(outdir);
  return {};
}

}  // namespace exporter
