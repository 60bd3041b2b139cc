// The one check of every file trainrec writes, and the write beside the name.
#include "tools/outputs/outputs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/signals.h"
#include "platform/temporaries.h"

#include "platform/write.h"

#include "tools/desk/settings.h"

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

// The length of the white space character that ends name, or 0: a space, a TAB,
// a line end, and in UTF-8 the next-line mark, the no-break space, the ogham
// space mark, the en quad to the hair space, the line and paragraph separators,
// the narrow no-break space, the medium mathematical space and the ideographic
// space.
std::size_t blank_at_end(std::string_view name) {
  if (!name.empty() && std::string_view(" \t\n\v\f\r").find(name.back()) != std::string_view::npos)
    return 1;
  static constexpr std::string_view WIDE[] = {
      "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81",
      "\xe2\x80\x82", "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86",
      "\xe2\x80\x87", "\xe2\x80\x88", "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8",
      "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80"};
  for (std::string_view blank : WIDE)
    if (name.ends_with(blank)) return blank.size();
  return 0;
}

// The name as a system that drops dots and blanks at the end of a name takes it.
std::string_view as_taken(std::string_view name) {
  for (;;) {
    if (name.ends_with('.'))
      name.remove_suffix(1);
    else if (std::size_t blank = blank_at_end(name))
      name.remove_suffix(blank);
    else
      return name;
  }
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

// Whether the directory st is the current directory (0), one that holds it (1),
// or neither (-1): a rename cannot take such a directory away.
int holds_current_directory(const struct stat& st) {
  std::string up = ".";
  struct stat here {
  }, parent{};
  if (::stat(up.c_str(), &here) != 0) return -1;
  for (int level = 0;; ++level) {
    if (same_file(here, st)) return level == 0 ? 0 : 1;
    up = level == 0 ? ".." : up + "/..";
    if (::stat(up.c_str(), &parent) != 0 || same_file(parent, here)) return -1;  // the root
    here = parent;
  }
}

// Why what stands at a name (st, reached through a link when linked) may not be
// replaced, or an empty string.
std::string not_replaceable(const std::string& named, const struct stat& st, bool linked,
                            Writes writes) {
  if (S_ISDIR(st.st_mode) && writes == Writes::EXPORT_DIRECTORY && !linked) {
    if (const int holds = holds_current_directory(st); holds >= 0)
      return named + (holds == 0 ? " is" : " holds") +
             " the current directory, which is not replaced; nothing written";
    return {};
  }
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
    if (records::same_name(name, desk::SETTINGS_FILE))
      return named + ": the name of trainrec's settings file; nothing written";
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
    kept.push_back(or_here(data_dir) / desk::SETTINGS_FILE);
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

std::string write_standard_output(std::string_view bytes) {
  if (::isatty(STDOUT_FILENO))
    return "-: standard output is a terminal; nothing written (send it to a pipe or a file)";
  if (int error = platform::write_all(STDOUT_FILENO, bytes))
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

constexpr int DEPTH = 1;  // a directory of CSV files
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
  platform::catch_unless_ignored(CAUGHT, remove_made_and_end);
}

}  // namespace

Beside::~Beside() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) remove_tree(AT_FDCWD, path_.c_str(), DEPTH);
  if (slot_ >= 0) slot_used[slot_] = 0;
}

int Beside::make_file(const fs::path& target) { return make(target, {}); }

int Beside::make_directory(const fs::path& target,
                           const std::function<bool(std::string_view)>& holds) {
  return make(target, holds);
}

int Beside::make(const fs::path& target, const std::function<bool(std::string_view)>& holds) {
  remove_leftovers_of(target, holds);
  std::string made = (or_here(target.parent_path()) /
                      platform::temporary_pattern("." + target.filename().string()))
                         .string();
  const platform::BlockedSignals held(CAUGHT);
  catch_signals();
  const int fd = holds ? platform::make_temporary_directory(made.data())
                       : platform::make_temporary_file(made.data());
  if (fd < 0) return errno;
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
  const platform::BlockedSignals held(CAUGHT);
  path_.clear();
  if (slot_ >= 0) slot_used[slot_] = 0;
  slot_ = -1;
}

void remove_leftovers(const fs::path& dir, const std::function<bool(std::string_view)>& of,
                      const std::function<bool(std::string_view)>& holds) {
  // trainrec's temporaries are hidden: their stem is "." and the name.
  platform::remove_leftovers(
      dir.string(),
      [&](std::string_view stem) { return stem.starts_with('.') && of(stem.substr(1)); }, holds);
}

void remove_leftovers_of(const fs::path& target,
                         const std::function<bool(std::string_view)>& holds) {
  const std::string name = target.filename().string();
  remove_leftovers(
      target.parent_path(), [&](std::string_view of) { return of == name; }, holds);
}

std::string Outputs::add(const fs::path& target, std::string_view bytes) {
  auto made = std::make_unique<Beside>();
  if (int error = made->make_file(target)) return cannot_write(target, error);
  const int fd = made->fd();
  pending_.push_back({target, std::move(made)});
  mode_t mask = ::umask(0);  // made 0600; it gets the mode of any new file
  ::umask(mask);
  int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  if (!error) error = platform::write_all(fd, bytes);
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
