// The lock is flock(2) on the data directory itself and on REPORTS.LCK in it,
// through descriptors that are not close-on-exec: the programs of a run start
// each other by exec and a launcher starts the first as its child, and all of
// them share those open files, so the lock lasts exactly as long as some program
// of the run lives. The directory's lock cannot be undone from outside (a
// directory has one name, and what is done to REPORTS.LCK does not touch it); the
// file's lock is the one a network folder passes on to other workstations.
#include "platform/suite_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/descriptors.h"

namespace platform {

namespace {

// The longest other name of REPORTS.LCK that row 24 shows whole.
constexpr std::size_t SHOWN_NAME = 17;

SuiteLock held() { return {.held = true, .message = {}, .why = {}}; }

SuiteLock refused(const std::string& message, const std::string& what) {
  return {.held = false,
          .message = message + " - PRESS ANY KEY",
          .why = std::string("cannot lock the directory: ") + SUITE_LOCK_FILE + " " + what};
}

SuiteLock in_use() {
  return {.held = false,
          .message = std::string(SUITE_IN_USE),
          .why = std::string("reports are in use in this directory (another run holds ") +
                 SUITE_LOCK_FILE + ")"};
}

SuiteLock failed(const char* step, int error) {
  return refused(std::string("CANNOT LOCK ") + SUITE_LOCK_FILE,
                 std::string("cannot be ") + step + ": " + std::strerror(error));
}

// Another name of the file in this directory, empty when there is none here.
std::string other_name(const struct stat& file) {
  std::string found;
  DIR* dir = opendir(".");
  if (dir == nullptr) return found;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_ino != file.st_ino || std::strcmp(entry->d_name, SUITE_LOCK_FILE) == 0) continue;
    struct stat st {};
    if (lstat(entry->d_name, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

bool shown_whole(std::string_view name) {
  if (name.empty() || name.size() > SHOWN_NAME) return false;
  for (char c : name)
    if (c < ' ' || c > '~') return false;
  return true;
}

// A second name stops a run before it begins: the lock would be taken on a file
// that is also something else. The message names the other name where it is in
// this directory, and says what makes the way free: REPORTS.LCK removed (the
// other name keeps the file), the next run makes it anew.
SuiteLock second_name(const struct stat& st) {
  const std::string other = other_name(st);
  const std::string remedy = "REMOVE " + std::string(SUITE_LOCK_FILE);
  std::string message =
      shown_whole(other) ? std::string(SUITE_LOCK_FILE) + " IS ALSO NAMED " + other + " - " + remedy
                         : std::string(SUITE_LOCK_FILE) + " HAS A SECOND NAME - " + remedy;
  std::string what = "has a second name (a hard link)";
  what += other.empty() ? " outside this directory" : ", " + other;
  what += ": remove " + std::string(SUITE_LOCK_FILE) + " and the next run makes it anew";
  return refused(message, what);
}

// A name that is not a plain file of one name: what it is, for the message.
SuiteLock not_plain(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return second_name(st);
  const char* what = S_ISLNK(st.st_mode)    ? "is a symbolic link, not a plain file"
                     : S_ISDIR(st.st_mode)  ? "is a directory, not a plain file"
                     : S_ISFIFO(st.st_mode) ? "is a named pipe, not a plain file"
                                            : "is not a plain file";
  return refused(std::string(SUITE_LOCK_FILE) + " IS NOT A PLAIN FILE", what);
}

bool plain(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

// The descriptor this process inherited on the file: the lock handed on by the
// program that started this one. -1 when there is none.
int inherited(const struct stat& file) {
  std::vector<int> fds = descriptors_open_on(file);
  return fds.empty() ? -1 : fds.front();
}

enum class Taken { HELD, BUSY, NO_LOCKS };

// Locks through fd; on a descriptor that holds the lock already this changes
// nothing. A descriptor that holds it stays open for the rest of the process and
// is handed on to the programs it starts.
Taken take(int fd, int& error) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    error = errno;
    return errno == EWOULDBLOCK ? Taken::BUSY : Taken::NO_LOCKS;
  }
  hand_on(fd);
  return Taken::HELD;
}

// The directory's lock, through the descriptor fd: the inherited one, or one
// opened here (-1 when it is not held). NO_LOCKS where the file system keeps no
// lock on a directory (some network folders): REPORTS.LCK alone stands for the
// run there.
Taken lock_directory(bool& was_inherited, int& fd) {
  was_inherited = false;
  fd = -1;
  struct stat here {};
  if (stat(".", &here) != 0) return Taken::NO_LOCKS;
  int error = 0;
  fd = inherited(here);
  if (fd >= 0) {
    was_inherited = true;
    return take(fd, error);
  }
  fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Taken::NO_LOCKS;
  Taken taken = take(fd, error);
  if (taken != Taken::HELD) {
    close(fd);
    fd = -1;
  }
  return taken;
}

// What a take of REPORTS.LCK's lock means for the program; error is the take's.
SuiteLock lock_taken(Taken taken, int error) {
  if (taken == Taken::HELD) return held();
  if (taken == Taken::BUSY) return in_use();
  return failed("locked", error);
}

// REPORTS.LCK's lock for a program that is not yet of a run.
SuiteLock lock_file() {
  struct stat named {};
  if (lstat(SUITE_LOCK_FILE, &named) == 0) {
    int fd = inherited(named);
    if (fd >= 0) {  // the run's own lock, whatever was done to its name meanwhile
      int error = 0;
      Taken taken = take(fd, error);
      return lock_taken(taken, error);
    }
    if (!plain(named)) return not_plain(named);
  }
  // O_NOFOLLOW: a link put at the name is refused, never followed; O_NONBLOCK: a
  // pipe put there cannot make the open wait. Reading is all flock needs, and the
  // file is never written.
  int fd = open(SUITE_LOCK_FILE,
                O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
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
  int error = 0;
  Taken taken = take(fd, error);
  if (taken != Taken::HELD) close(fd);
  return lock_taken(taken, error);
}

}  // namespace

SuiteLock lock_suite_directory() {
  bool was_inherited = false;
  int directory_fd = -1;
  const Taken directory = lock_directory(was_inherited, directory_fd);
  if (directory == Taken::BUSY) return in_use();
  SuiteLock file = lock_file();
  if (file.held) return file;
  // A program of a run that holds the directory goes on whatever was done to
  // REPORTS.LCK meanwhile (removed, given a second name, replaced): no other run
  // can begin here while the directory is held. Where the name could be locked
  // again, it was, for the other workstations of a network folder.
  if (directory == Taken::HELD && was_inherited) return held();
  if (directory == Taken::HELD) close(directory_fd);  // no run begins
  return file;
}

}  // namespace platform
