// The directory's changes through inotify.
#include "tools/web/watch.h"

#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace web {

ChangeWatch::ChangeWatch(const std::filesystem::path& dir) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  constexpr std::uint32_t EVENTS = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
  if (inotify_add_watch(fd_, dir.c_str(), EVENTS) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

ChangeWatch::~ChangeWatch() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint64_t ChangeWatch::changes() {
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0) waiting = 1;
  if (waiting == 0) {
    // Events taken by a drain under way may not be counted yet: a number that
    // no one was given stands for them.
    if (draining_) return changes_ + (std::uint64_t(1) << 63);
    return changes_;
  }
  std::unique_lock<std::mutex> lock(drain_, std::try_to_lock);
  if (!lock) return changes_ + (std::uint64_t(1) << 63);
  // Counted before the events are taken and after each read that took some, so
  // that an ask on either side of a read sees the change.
  draining_ = true;
  ++changes_;
  alignas(inotify_event) char events[4096];
  while (::read(fd_, events, sizeof events) > 0) ++changes_;
  draining_ = false;
  return changes_;
}

}  // namespace web
