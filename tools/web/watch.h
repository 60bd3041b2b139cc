// Changes to the files of a directory as the kernel tells them when they are made
// (inotify), so that an answer kept for a state of the files is known to be
// current without a look at each of them at every request.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>

namespace web {

class ChangeWatch {
 public:
  // Nothing is watched when the kernel gives no watch of dir: watching() is false.
  explicit ChangeWatch(const std::filesystem::path& dir);
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  bool watching() const { return fd_ >= 0; }
  // A number that is not the same after any change to a file of the directory
  // (written, truncated, touched, made, removed or renamed), made before this is
  // asked: what was read of the files after an ask of the same number is still
  // what they hold. One system call when nothing changed.
  std::uint64_t changes();

 private:
  int fd_ = -1;
  std::atomic<std::uint64_t> changes_{0};
  std::atomic<bool> draining_{false};
  std::mutex drain_;
};

}  // namespace web
