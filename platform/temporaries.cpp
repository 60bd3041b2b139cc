// The suite's temporaries and the sweep of the leftovers of gone writers.
#include "platform/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

namespace platform {

namespace {

constexpr std::time_t DAY = 24 * 60 * 60;

// Locks fd for this process; false only where another holds the lock.
bool lock_free(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;  // a file system that keeps no locks tells nothing
  }
  return true;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool plain_of_one_name(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

bool older_than_a_day(const struct stat& st, std::time_t now) { return st.st_mtime < now - DAY; }

// The names in the directory open as fd when it holds only plain files of one
// name that holds() accepts, each of them older than a day; false otherwise.
bool holds_only(int fd, const std::function<bool(std::string_view)>& holds, std::time_t now,
                std::vector<std::string>& names) {
  const int listed = ::dup(fd);
  if (listed < 0) return false;
  DIR* dir = ::fdopendir(listed);
  if (dir == nullptr) {
    ::close(listed);
    return false;
  }
  bool only = true;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (!holds(name) || ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !plain_of_one_name(st) || !older_than_a_day(st, now)) {
      only = false;
      break;
    }
    names.emplace_back(name);
  }
  ::closedir(dir);
  return only;
}

// Removes the entry name of the directory at when it is a leftover (see
// remove_leftovers).
void remove_if_leftover(int at, const char* name,
                        const std::function<bool(std::string_view)>& holds, std::time_t now) {
  struct stat named {};
  if (::fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return;
  const bool directory = S_ISDIR(named.st_mode) && holds;
  if (!directory && !plain_of_one_name(named)) return;
  if (!older_than_a_day(named, now)) return;
  const int fd = ::openat(
      at, name,
      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
  if (fd < 0) return;
  struct stat opened {};
  std::vector<std::string> inside;
  const bool gone = ::fstat(fd, &opened) == 0 && same_file(opened, named) &&
                    opened.st_mode == named.st_mode && lock_free(fd) &&
                    (!directory || holds_only(fd, holds, now, inside));
  // Still the same file under the name, now that its lock is this process's.
  struct stat again {};
  if (gone && ::fstatat(at, name, &again, AT_SYMLINK_NOFOLLOW) == 0 && same_file(again, opened)) {
    if (!directory) {
      ::unlinkat(at, name, 0);
    } else {
      // Through the directory itself, so that only what was looked at goes; one
      // made meanwhile keeps the directory in place.
      for (const std::string& file : inside) ::unlinkat(fd, file.c_str(), 0);
      ::unlinkat(at, name, AT_REMOVEDIR);
    }
  }
  ::close(fd);
}

}  // namespace

std::string temporary_pattern(std::string_view stem) {
  return std::string(stem) + std::string(TEMPORARY_TAG) + std::string(TEMPORARY_RANDOM, 'X');
}

int make_temporary_file(char* pattern) {
  const int fd = ::mkostemp(pattern, O_CLOEXEC);
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);  // where the file system keeps locks
  return fd;
}

int make_temporary_directory(char* pattern) {
  if (::mkdtemp(pattern) == nullptr) return -1;
  const int fd = ::open(pattern, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    ::rmdir(pattern);
    errno = error;
    return -1;
  }
  ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

void remove_leftovers(const std::string& dir, const std::function<bool(std::string_view)>& of,
                      const std::function<bool(std::string_view)>& holds) {
  const int at = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return;
  const int listed = ::dup(at);
  DIR* d = listed < 0 ? nullptr : ::fdopendir(listed);
  if (d == nullptr) {
    if (listed >= 0) ::close(listed);
    ::close(at);
    return;
  }
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view stem = temporary_stem(e->d_name);
    if (!stem.empty() && of(stem)) found.emplace_back(e->d_name);
  }
  ::closedir(d);
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : found) remove_if_leftover(at, name.c_str(), holds, now);
  ::close(at);
}

}  // namespace platform
