// The one check of every file trainrec writes, and the write beside the name.
#include "tools/outputs/outputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "records/department.h"

namespace fs = std::filesystem;

namespace trainrec {

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

fs::path or_here(const fs::path& dir) { return dir.empty() ? fs::path(".") : dir; }

std::string cannot_write(const fs::path& file, int error) {
  return "cannot write " + file.string() + ": " + std::strerror(error);
}

// The name as a system that drops dots and blanks at the end of a name takes it.
std::string_view as_taken(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

// What stands at a name when it is not a plain file.
std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "something that is not a plain file";
}

// Why what stands at a name (st, reached through a link when linked) may not be
// replaced, or an empty string.
std::string not_replaceable(const std::string& named, const struct stat& st, bool linked,
                            Writes writes) {
  if (S_ISDIR(st.st_mode) && writes == Writes::EXPORT_DIRECTORY && !linked) return {};
  if (!S_ISREG(st.st_mode))
    return named + (linked ? " is a link to " : " is ") + kind_of(st.st_mode) + "; nothing written";
  if (st.st_nlink > 1)
    return named + (linked ? " is a link to a file that has " : " has ") +
           std::to_string(st.st_nlink) + " names (hard links), so it is also another file; " +
           "nothing written";
  return {};
}

}  // namespace

std::string output_refusal(const fs::path& data_dir, const fs::path& output,
                           const std::vector<fs::path>& inputs, Writes writes) {
  const std::string named = output.string();
  if (writes != Writes::DEPARTMENT_FILE) {
    const std::string file = output.filename().string();
    const std::string_view name = as_taken(file);
    for (const records::FileLayout& department : records::DEPARTMENT_FILES)
      if (records::same_name(name, department.name))
        return named + ": the name of a department file; nothing written";
    for (const char* suite : SUITE_FILES)
      if (records::same_name(name, suite))
        return named + ": the name of a file the suite writes; nothing written";
  }

  struct stat at_name {
  }, at_end{};
  if (::lstat(output.c_str(), &at_name) != 0) return {};
  const bool linked = S_ISLNK(at_name.st_mode);
  const bool has_end = ::stat(output.c_str(), &at_end) == 0;
  if (writes != Writes::DEPARTMENT_FILE) {
    // Another name of one of them: a hard link, or a link that leads to one. The
    // name alone would be replaced, but a user who names such a file is most
    // likely mistaken about what it is.
    std::vector<fs::path> kept;
    for (const records::FileLayout& file : records::DEPARTMENT_FILES)
      kept.push_back(or_here(data_dir) / file.name);
    for (const char* file : SUITE_FILES) kept.push_back(or_here(data_dir) / file);
    kept.insert(kept.end(), inputs.begin(), inputs.end());
    for (const fs::path& file : kept) {
      struct stat st {};
      if (::stat(file.c_str(), &st) != 0) continue;
      if (same_file(st, at_name) || (has_end && same_file(st, at_end)))
        return named + ": the same file as " + file.string() + "; nothing written";
    }
  }
  if (std::string why = not_replaceable(named, linked ? at_end : at_name, linked, writes);
      !why.empty() && (!linked || has_end))
    return why;
  return {};
}

namespace {

// Every byte to fd; the error number, or 0 (a write of nothing is a full disk).
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

std::string write_standard_output(std::string_view bytes) {
  if (::isatty(STDOUT_FILENO))
    return "-: standard output is a terminal; nothing written (send it to a pipe or a file)";
  if (int error = write_all(STDOUT_FILENO, bytes))
    return std::string("cannot write standard output: ") + std::strerror(error);
  return {};
}

// ---- What is made beside a name, and its removal on a signal ----

namespace {

// Removes a file, or a directory with what it holds up to depth levels down, by
// the system's calls alone, so that a signal handler may call it.
bool remove_tree(int at, const char* name, int depth) {
  if (::unlinkat(at, name, 0) == 0 || errno == ENOENT) return true;
  if ((errno != EISDIR && errno != EPERM) || depth == 0) return false;
  const int dir = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return false;
  alignas(8) char entries[4096];
  for (bool removed = true; removed;) {
    removed = false;
    ::lseek(dir, 0, SEEK_SET);
    const long n = ::syscall(SYS_getdents64, dir, entries, sizeof entries);
    for (long at_entry = 0; at_entry < n;) {
      // struct linux_dirent64: inode (8), offset (8), length (2), type (1), name.
      unsigned short length = 0;
      std::memcpy(&length, entries + at_entry + 16, sizeof length);
      const char* entry = entries + at_entry + 19;
      at_entry += length;
      if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0) continue;
      if (remove_tree(dir, entry, depth - 1)) removed = true;
    }
  }
  ::close(dir);
  return ::unlinkat(at, name, AT_REMOVEDIR) == 0;
}

constexpr int DEPTH = 3;  // a CSV directory made inside a directory of trainrec's own
constexpr int SLOTS = 32;
char slot_paths[SLOTS][4096];
volatile sig_atomic_t slot_used[SLOTS];
constexpr int CAUGHT[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void remove_made_and_end(int signal) {
  for (int i = 0; i < SLOTS; ++i)
    if (slot_used[i]) remove_tree(AT_FDCWD, slot_paths[i], DEPTH);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void catch_signals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  for (int signal : CAUGHT) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // as the one who started us wants
    struct sigaction on {};
    on.sa_handler = remove_made_and_end;
    sigemptyset(&on.sa_mask);
    for (int other : CAUGHT) sigaddset(&on.sa_mask, other);
    sigaction(signal, &on, nullptr);
  }
}

// The signals held off while a slot changes.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : CAUGHT) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &old_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// ".NAME.XXXXXX": the NAME, or nothing.
std::string_view leftover_of(std::string_view entry) {
  if (entry.size() < 9 || entry[0] != '.' || entry[entry.size() - 7] != '.') return {};
  for (char c : entry.substr(entry.size() - 6))
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return entry.substr(1, entry.size() - 8);
}

}  // namespace

Beside::~Beside() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) remove_tree(AT_FDCWD, path_.c_str(), DEPTH);
  if (slot_ >= 0) slot_used[slot_] = 0;
}

int Beside::make(const fs::path& target, bool directory) {
  remove_leftovers(target);
  std::string made =
      (or_here(target.parent_path()) / ("." + target.filename().string() + ".XXXXXX")).string();
  HeldSignals held;
  catch_signals();
  int fd = -1;
  if (!directory)
    fd = ::mkostemp(made.data(), O_CLOEXEC);
  else if (::mkdtemp(made.data()) != nullptr)
    fd = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  else
    return errno;
  if (fd < 0) {
    const int error = errno;
    if (directory) ::rmdir(made.c_str());
    return error;
  }
  // The lock tells the next writer that this one lives.
  ::flock(fd, LOCK_EX | LOCK_NB);
  path_ = made;
  fd_ = fd;
  for (int i = 0; i < SLOTS && slot_ < 0; ++i) {
    if (slot_used[i] || made.size() >= sizeof slot_paths[i]) continue;
    std::memcpy(slot_paths[i], made.c_str(), made.size() + 1);
    slot_used[i] = 1;
    slot_ = i;
  }
  return 0;
}

void Beside::renamed() {
  HeldSignals held;
  path_.clear();
  if (slot_ >= 0) slot_used[slot_] = 0;
  slot_ = -1;
}

void remove_leftovers(const fs::path& dir, const std::function<bool(std::string_view)>& of) {
  DIR* d = ::opendir(or_here(dir).c_str());
  if (!d) return;
  const int at = ::dirfd(d);
  std::vector<std::string> gone;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name = leftover_of(e->d_name);
    if (name.empty() || !of(name)) continue;
    struct stat st {};
    if (::fstatat(at, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
      continue;
    const int fd = ::openat(at, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    const bool writer_gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    if (writer_gone || st.st_mtime < std::time(nullptr) - 24 * 60 * 60) gone.push_back(e->d_name);
  }
  for (const std::string& name : gone) remove_tree(at, name.c_str(), DEPTH);
  ::closedir(d);
}

void remove_leftovers(const fs::path& target) {
  const std::string name = target.filename().string();
  remove_leftovers(target.parent_path(), [&](std::string_view of) { return of == name; });
}

std::string Outputs::add(const fs::path& target, std::string_view bytes) {
  auto made = std::make_unique<Beside>();
  if (int error = made->make(target, false)) return cannot_write(target, error);
  const int fd = made->fd();
  pending_.push_back({target, std::move(made)});
  mode_t mask = ::umask(0);  // made 0600; it gets the mode of any new file
  ::umask(mask);
  int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  if (!error) error = write_all(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = errno;
  return error ? cannot_write(target, error) : std::string();
}

std::string Outputs::commit(bool replace) {
  // A directory at a name is the one thing a rename cannot replace: it is looked
  // for before the first rename, so that no file is put in place without the rest.
  for (const Pending& p : pending_) {
    struct stat st {};
    if (::lstat(p.target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return cannot_write(p.target, EISDIR);
  }
  while (!pending_.empty()) {
    const Pending& p = pending_.front();
    const char* made = p.made->path().c_str();
    const int done =
        replace ? std::rename(made, p.target.c_str())
                : ::renameat2(AT_FDCWD, made, AT_FDCWD, p.target.c_str(), RENAME_NOREPLACE);
    if (done != 0) {
      if (errno == EEXIST)
        return p.target.string() + " exists; nothing written (use --force to replace it)";
      return cannot_write(p.target, errno);
    }
    p.made->renamed();
    pending_.erase(pending_.begin());
  }
  return {};
}

std::string write_in_place(const fs::path& target, std::string_view bytes) {
  Outputs out;
  std::string error = out.add(target, bytes);
  return error.empty() ? out.commit() : error;
}

}  // namespace trainrec
