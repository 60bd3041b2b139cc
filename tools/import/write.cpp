// The plan written all or nothing. Every new file is written beside its name
// (.NAME.trainrec-XXXXXX) and synced; then the journal, IMPORT.JNL, names them
// with their sizes and digests and is synced with the directory: from then on the
// import is done, whatever stops it. The files are then put in place: each old
// one kept in the backup directory (a second name, or moved there), each new one
// renamed to its name; the directory synced, the journal removed. The writer
// holds the journal's lock while it lives, so a reader that finds the journal
// waits for it, and one that finds it unheld finishes the renames from the
// journal (settle_import) before it reads the department.
#include "platform/write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sstream>
#include <thread>

#include "platform/signals.h"
#include "platform/temporaries.h"
#include "tools/export/export.h"
#include "tools/import/import.h"
#include "tools/outputs/outputs.h"

namespace fs = std::filesystem;

namespace importer {

namespace {

constexpr std::string_view JOURNAL_FIRST_LINE = "trainrec import journal 1";

std::string reason(int error) { return std::strerror(error); }

// A file the journal names: its name, the new file beside it, and what the new
// file is.
struct Entry {
  std::string name;       // DATA01.DAT
  std::string temporary;  // .DATA01.DAT.trainrec-Xy12Ab
  std::uint64_t size = 0;
  std::string sha256;
  bool existed = false;  // the old file goes to the backup
};

struct Journal {
  std::string backup;  // IMPORT.BAK/2027-03-15-081412
  std::vector<Entry> entries;
};

std::string journal_text(const Journal& j) {
  std::string text = std::string(JOURNAL_FIRST_LINE) + "\nbackup " + j.backup + "\n";
  for (const Entry& e : j.entries)
    text += "file " + e.name + " " + e.temporary + " " + std::to_string(e.size) + " " + e.sha256 +
            (e.existed ? " kept" : " new") + "\n";
  return text + "end\n";
}

bool is_department_file(const std::string& name) {
  records::File f;
  return records::file_of_name(name, f);
}

// A journal read back; false (with why) for anything but what write_plan writes,
// so that no file but a department file and its own temporary is ever renamed.
bool parse_journal(const std::string& text, Journal& j, std::string& why) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != JOURNAL_FIRST_LINE) {
    why = "its first line is not \"" + std::string(JOURNAL_FIRST_LINE) + "\"";
    return false;
  }
  if (!std::getline(in, line) || !line.starts_with("backup ")) {
    why = "it names no backup directory";
    return false;
  }
  j.backup = line.substr(7);
  const std::string prefix = std::string(records::IMPORT_BACKUP) + "/";
  if (!j.backup.starts_with(prefix) || j.backup.size() == prefix.size() ||
      j.backup.find_first_not_of("0123456789-", prefix.size()) != std::string::npos) {
    why = "its backup directory is not one under " + std::string(records::IMPORT_BACKUP);
    return false;
  }
  bool ended = false;
  while (std::getline(in, line)) {
    if (line == "end") {
      ended = true;
      break;
    }
    std::istringstream fields(line);
    std::string word, kept;
    Entry e;
    if (!(fields >> word >> e.name >> e.temporary >> e.size >> e.sha256 >> kept) ||
        word != "file" || !is_department_file(e.name) ||
        platform::temporary_stem(e.temporary) != "." + e.name ||
        (kept != "kept" && kept != "new")) {
      why = "a line is not one of its files: " + line;
      return false;
    }
    e.existed = kept == "kept";
    j.entries.push_back(e);
  }
  if (!ended) {
    why = "it is cut short";
    return false;
  }
  return true;
}

bool exists_at(int dir, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int sync_directory(int dir) { return ::fsync(dir) == 0 ? 0 : errno; }

// Whether the file at name (e's own name, or its temporary's) is the new file of
// e: a plain file of its size, then of its digest.
bool is_new_file(int dir, const std::string& name, const Entry& e) {
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::uint64_t>(st.st_size) == e.size;
  if (same) {
    exporter::Sha256 sha;
    std::string buffer(1 << 20, '\0');
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sha.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    same = sha.hex() == e.sha256;
  }
  ::close(fd);
  return same;
}

int make_directory_at(int dir, const std::string& name) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::mkdirat(dir, name.c_str(), 0777 & ~mask) == 0 || errno == EEXIST) return 0;
  return errno;
}

// Whether name in dir is still the file open as fd (the journal this process
// holds), so that only that file goes by the name.
bool still_names(int dir, const char* name, int fd) {
  struct stat named {}, opened {};
  return ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// The backup directory of a journal (IMPORT.BAK, and in it the import's own, as
// 2027-03-15-081412), each opened without following a link at its name: what
// is kept there, put back from there or removed from there never goes elsewhere.
struct BackupDir {
  int top = -1;  // IMPORT.BAK
  int at = -1;   // the import's own
  std::string stamp;
  BackupDir() = default;
  BackupDir(const BackupDir&) = delete;
  BackupDir& operator=(const BackupDir&) = delete;
  ~BackupDir() {
    if (at >= 0) ::close(at);
    if (top >= 0) ::close(top);
  }
  // Opens them, made first where make says; 0 or the system's error number.
  int open(int dir, const Journal& j, bool make) {
    const std::string name(records::IMPORT_BACKUP);
    stamp = j.backup.substr(name.size() + 1);
    constexpr int HOW = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    if (int e = make ? make_directory_at(dir, name) : 0) return e;
    if ((top = ::openat(dir, name.c_str(), HOW)) < 0) return errno;
    if (int e = make ? make_directory_at(top, stamp) : 0) return e;
    if ((at = ::openat(top, stamp.c_str(), HOW)) < 0) return errno;
    return 0;
  }
};

// The new files of the journal put in place, the old ones kept: every step may
// have been done before (by a writer stopped after it), and is done only where
// it was not. "" or the first error.
std::string roll_forward(int dir, const Journal& j, const StopHook& stop) {
  BackupDir backup;
  if (int e = backup.open(dir, j, true)) return "cannot make " + j.backup + ": " + reason(e);
  for (const Entry& e : j.entries) {
    if (!exists_at(dir, e.temporary)) continue;  // in place already
    if (e.existed && exists_at(dir, e.name) && !exists_at(backup.at, e.name)) {
      // A second name keeps the old file while the new one takes its name; where
      // the file system has no second names, the old file moves there first.
      if (::linkat(dir, e.name.c_str(), backup.at, e.name.c_str(), 0) != 0 &&
          ::renameat(dir, e.name.c_str(), backup.at, e.name.c_str()) != 0)
        return "cannot keep " + e.name + " in " + j.backup + ": " + reason(errno);
      if (stop) stop(Step::KEPT, e.name);
    }
    if (::renameat(dir, e.temporary.c_str(), dir, e.name.c_str()) != 0)
      return "cannot put " + e.name + " in place: " + reason(errno);
    if (stop) stop(Step::RENAMED, e.name);
  }
  ::fsync(backup.at);
  if (int e = sync_directory(dir)) return "cannot sync the directory: " + reason(e);
  if (stop) stop(Step::ALL_IN_PLACE, {});
  return {};
}

// An import whose new file is gone before it took its name cannot be finished:
// the old files come back from the backup, the new ones that stand go. A file
// goes only when it is a new file the journal names, by its size and digest,
// and the import's backup directory only when it is left empty.
std::string take_back(int dir, const Journal& j) {
  BackupDir backup;
  backup.open(dir, j, false);  // none: nothing was kept
  const auto kept = [&](const Entry& e) { return backup.at >= 0 && exists_at(backup.at, e.name); };
  for (const Entry& e : j.entries) {
    if (exists_at(dir, e.temporary)) {
      if (is_new_file(dir, e.temporary, e)) ::unlinkat(dir, e.temporary.c_str(), 0);
      if (!exists_at(dir, e.name) && e.existed && kept(e) &&
          ::renameat(backup.at, e.name.c_str(), dir, e.name.c_str()) != 0)
        return "cannot put " + e.name + " back: " + reason(errno);
      continue;
    }
    if (e.existed && kept(e)) {
      if (::renameat(backup.at, e.name.c_str(), dir, e.name.c_str()) != 0)
        return "cannot put " + e.name + " back: " + reason(errno);
    } else if (!e.existed && is_new_file(dir, e.name, e)) {
      ::unlinkat(dir, e.name.c_str(), 0);
    }
  }
  if (backup.top >= 0) ::unlinkat(backup.top, backup.stamp.c_str(), AT_REMOVEDIR);
  return sync_directory(dir) == 0 ? std::string() : "cannot sync the directory";
}

// The signals a writer could be stopped by, held off while the files take their
// places (a power cut is what the journal is for).
constexpr int STOPPING[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// ---- The new files ----

class Streamed {
 public:
  Streamed(int fd, exporter::Sha256& sha) : fd_(fd), sha_(sha) { buffer_.reserve(CHUNK); }
  int add(std::string_view bytes) {
    buffer_.append(bytes);
    return buffer_.size() >= CHUNK ? flush() : 0;
  }
  int flush() {
    sha_.update(buffer_);
    size_ += buffer_.size();
    const int error = platform::write_all(fd_, buffer_);
    buffer_.clear();
    return error;
  }
  std::uint64_t size() const { return size_; }

 private:
  static constexpr std::size_t CHUNK = 1 << 20;
  int fd_;
  exporter::Sha256& sha_;
  std::string buffer_;
  std::uint64_t size_ = 0;
};

int write_file(int fd, NewFile& nf, const records::DepartmentFile& old, std::size_t length,
               Entry& e) {
  exporter::Sha256 sha;
  Streamed out(fd, sha);
  int error = 0;
  if (nf.all) {
    error = out.add(*nf.all);
  } else {
    const std::size_t old_count = old.present ? old.file.count() : 0;
    const std::size_t count = nf.records ? nf.records : old_count;
    std::sort(nf.patches.begin(), nf.patches.end(), [](const auto& a, const auto& b) {
      return a.record != b.record ? a.record < b.record : a.offset < b.offset;
    });
    auto patch = nf.patches.begin();
    std::string scratch;
    for (std::size_t n = 1; n <= count && !error; ++n) {
      std::string_view r;
      if (auto it = nf.whole.find(n); it != nf.whole.end())
        r = it->second;
      else if (n <= old_count)
        r = old.file.record(n);
      else
        r = scratch = nf.fresh ? nf.fresh(n) : std::string(length, ' ');
      if (patch != nf.patches.end() && patch->record == n) {
        if (r.data() != scratch.data()) scratch.assign(r);
        for (; patch != nf.patches.end() && patch->record == n; ++patch)
          scratch.replace(patch->offset, patch->width, patch->bytes, patch->width);
        r = scratch;
      }
      error = out.add(r);
    }
    // The part record at the end of a file stays where no record was added.
    if (!error && count == old_count && old.part_bytes)
      error = out.add(old.file.bytes().substr(count * length));
  }
  if (!error) error = out.flush();
  if (!error && ::fsync(fd) != 0) error = errno;
  e.size = out.size();
  e.sha256 = sha.hex();
  return error;
}

std::string stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
  return text;
}

}  // namespace

Written write_plan(Plan& plan, const Options& options, const StopHook& stop) {
  Written done;
  const fs::path dir = options.dir.empty() ? fs::path(".") : options.dir;
  const int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) {
    done.error = "cannot open " + dir.string() + ": " + reason(errno);
    return done;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{dirfd};

  Journal j;
  std::string at = stamp();
  for (int n = 2; exists_at(dirfd, std::string(records::IMPORT_BACKUP) + "/" + at); ++n)
    at = stamp() + "-" + std::to_string(n);
  j.backup = std::string(records::IMPORT_BACKUP) + "/" + at;
  std::vector<std::unique_ptr<trainrec::Beside>> made;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (const records::FileLayout& l : records::DEPARTMENT_FILES) {
    NewFile& nf = plan.files[static_cast<std::size_t>(l.file)];
    if (!nf.written) continue;
    const fs::path target = dir / l.name;
    auto beside = std::make_unique<trainrec::Beside>();
    if (int error = beside->make_file(target)) {
      done.error = "cannot write " + target.string() + ": " + reason(error);
      return done;
    }
    Entry e;
    e.name = std::string(l.name);
    e.temporary = fs::path(beside->path()).filename().string();
    e.existed = nf.existed;
    // The new file has the old one's mode and owner where it can.
    struct stat st {};
    const bool old = ::lstat(target.c_str(), &st) == 0;
    int error = ::fchmod(beside->fd(), old ? st.st_mode & 07777 : 0666 & ~mask) == 0 ? 0 : errno;
    if (old && ::geteuid() == 0) (void)!::fchown(beside->fd(), st.st_uid, st.st_gid);
    if (!error) error = write_file(beside->fd(), nf, (*plan.department)[l.file], l.length, e);
    if (error) {
      done.error = "cannot write " + target.string() + ": " + reason(error);
      return done;
    }
    j.entries.push_back(e);
    made.push_back(std::move(beside));
    if (stop) stop(Step::FILE_WRITTEN, e.name);
  }

  const fs::path journal = dir / records::IMPORT_JOURNAL;
  trainrec::Beside journal_beside;
  if (int error = journal_beside.make_file(journal)) {
    done.error = "cannot write " + journal.string() + ": " + reason(error);
    return done;
  }
  int error = ::fchmod(journal_beside.fd(), 0666 & ~mask) == 0 ? 0 : errno;
  if (!error) error = platform::write_all(journal_beside.fd(), journal_text(j));
  if (!error && ::fsync(journal_beside.fd()) != 0) error = errno;
  if (error) {
    done.error = "cannot write " + journal.string() + ": " + reason(error);
    return done;
  }
  if (stop) stop(Step::JOURNAL_WRITTEN, {});
  {
    const platform::BlockedSignals held(STOPPING);
    if (::rename(journal_beside.path().c_str(), journal.c_str()) != 0) {
      done.error = "cannot write " + journal.string() + ": " + reason(errno);
      return done;
    }
    // From here the journal stands for the import: nothing made is removed, and
    // the journal's lock stays held (its descriptor open) until it is gone.
    journal_beside.renamed();
    for (auto& b : made) b->renamed();
    if (int e = sync_directory(dirfd)) {
      done.error = "cannot sync " + dir.string() + ": " + reason(e);
      return done;
    }
    if (stop) stop(Step::JOURNAL_IN_PLACE, {});
    if (std::string e = roll_forward(dirfd, j, stop); !e.empty()) {
      done.error =
          e + " (the next trainrec command that reads " + dir.string() + " finishes the import)";
      return done;
    }
    const std::string name(records::IMPORT_JOURNAL);
    if (!still_names(dirfd, name.c_str(), journal_beside.fd())) {
      done.error = journal.string() + " is no longer this import's journal; it is left as it is";
      return done;
    }
    if (::unlinkat(dirfd, name.c_str(), 0) != 0 || sync_directory(dirfd) != 0) {
      done.error = "cannot remove " + journal.string() + ": " + reason(errno);
      return done;
    }
    if (stop) stop(Step::DONE, {});
  }
  done.backup = dir / j.backup;
  return done;
}

Settled settle_import(const fs::path& given) {
  Settled s;
  const fs::path dir = given.empty() ? fs::path(".") : given;
  const fs::path journal = dir / records::IMPORT_JOURNAL;
  const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return s;
    s.error = journal.string() + " cannot be read (" + reason(errno) + "): an import into " +
              dir.string() +
              " was cut short, and the department may be "
              "half imported; see the README on restoring a backup";
    return s;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // A writer at work holds the journal's lock until it has removed the journal.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) break;  // no locks here: the journal decides
    if (std::chrono::steady_clock::now() > until) {
      s.error = "an import into " + dir.string() + " is still putting its files in place (" +
                journal.string() + " is held); try again when it has ended";
      return s;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_nlink == 0) return s;  // finished meanwhile
  std::string text(static_cast<std::size_t>(std::min<off_t>(st.st_size, 1 << 16)), '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  Journal j;
  std::string why;
  if (!S_ISREG(st.st_mode) || !parse_journal(text, j, why)) {
    s.error = journal.string() + " is not the journal of an import (" +
              (why.empty() ? "not a plain file" : why) +
              "); the department may be half imported: see the README on restoring a backup";
    return s;
  }
  const int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) {
    s.error = "cannot open " + dir.string() + ": " + reason(errno);
    return s;
  }
  Closer dir_closer{dirfd};
  // A new file that is neither beside its name nor under it is lost: the import
  // cannot be finished, and is taken back.
  bool lost = false;
  for (const Entry& e : j.entries)
    if (!exists_at(dirfd, e.temporary) && !is_new_file(dirfd, e.name, e)) lost = true;
  std::string error = lost ? take_back(dirfd, j) : roll_forward(dirfd, j, {});
  const std::string name(records::IMPORT_JOURNAL);
  if (error.empty() && !still_names(dirfd, name.c_str(), fd))
    error = journal.string() + " is no longer the journal it read; it is left as it is";
  if (error.empty() && ::unlinkat(dirfd, name.c_str(), 0) != 0)
    error = "cannot remove " + journal.string() + ": " + reason(errno);
  if (error.empty()) sync_directory(dirfd);
  if (!error.empty()) {
    s.error = "an import into " + dir.string() + " was cut short, and " + error;
    return s;
  }
  const std::string files =
      std::to_string(j.entries.size()) + (j.entries.size() == 1 ? " file" : " files");
  s.told = lost ? "trainrec: an import into " + dir.string() +
                      " cut short was taken back (a new file it made was gone): its " + files +
                      " are as they were before it"
                : "trainrec: an import into " + dir.string() + " cut short was finished: " + files +
                      " put in place; the files before are in " + (dir / j.backup).string();
  return s;
}

}  // namespace importer
