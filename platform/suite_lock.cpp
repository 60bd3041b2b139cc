// The lock is flock(2) on REPORTS.LCK through a descriptor that is not
// close-on-exec: the programs of a run start each other by exec and a launcher
// starts the first as its child, and all of them share that one open file, so the
// lock lasts exactly as long as some program of the run lives.
#include "platform/suite_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

SuiteLock refused(const std::string& message, const std::string& what) {
  return {.held = false,
          .message = message + " - PRESS ANY KEY",
          .why = std::string("cannot lock the directory: ") + SUITE_LOCK_FILE + " " + what};
}

SuiteLock failed(const char* step, int error) {
  return refused(std::string("CANNOT LOCK ") + SUITE_LOCK_FILE,
                 std::string("cannot be ") + step + ": " + std::strerror(error));
}

// A name that is not a plain file of one name: what it is, for the message.
SuiteLock not_plain(const struct stat& st) {
  const char* what = S_ISLNK(st.st_mode)    ? "is a symbolic link, not a plain file"
                     : S_ISDIR(st.st_mode)  ? "is a directory, not a plain file"
                     : S_ISFIFO(st.st_mode) ? "is a named pipe, not a plain file"
                     : !S_ISREG(st.st_mode) ? "is not a plain file"
                                            : "has a second name (a hard link)";
  return refused(std::string(SUITE_LOCK_FILE) + " IS NOT A PLAIN FILE", what);
}

bool plain(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

// A descriptor of this process open on the file: the lock handed on by the program
// that started this one. -1 when there is none. /proc tells which descriptors are
// open; the programs take no settings that could say it instead.
int open_descriptor_of(const struct stat& file) {
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  int found = -1;
  while (dirent* entry = readdir(fds)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(fds)) continue;
    struct stat st {};
    if (fstat(static_cast<int>(fd), &st) == 0 && st.st_dev == file.st_dev &&
        st.st_ino == file.st_ino) {
      found = static_cast<int>(fd);
      break;
    }
  }
  closedir(fds);
  return found;
}

// Locks through fd; on a descriptor that holds the lock already this changes
// nothing. The descriptor stays open for the rest of the process and is handed on
// to the programs it starts.
SuiteLock hold(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK)
      return {.held = false,
              .message = std::string(SUITE_IN_USE),
              .why = std::string("reports are in use in this directory (another run holds ") +
                     SUITE_LOCK_FILE + ")"};
    return failed("locked", errno);
  }
  fcntl(fd, F_SETFD, 0);
  return {.held = true, .message = {}, .why = {}};
}

}  // namespace

SuiteLock lock_suite_directory() {
  struct stat named {};
  if (lstat(SUITE_LOCK_FILE, &named) == 0) {
    if (!plain(named)) return not_plain(named);
    int inherited = open_descriptor_of(named);
    if (inherited >= 0) return hold(inherited);
  }
  // O_NOFOLLOW: a link put at the name is refused, never followed; O_NONBLOCK: a
  // pipe put there cannot make the open wait. Reading is all flock needs, and the
  // file is never written.
  int fd = open(SUITE_LOCK_FILE, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    int error = errno;
    struct stat st {};
    if (lstat(SUITE_LOCK_FILE, &st) == 0 && !plain(st)) return not_plain(st);
    return failed("opened", error);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !plain(st)) {
    int error = errno;
    close(fd);
    return st.st_mode != 0 ? not_plain(st) : failed("opened", error);
  }
  return hold(fd);
}

}  // namespace platform
