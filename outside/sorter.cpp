// SORTER: a stand-in for the outside sort utility. It takes the request a report
// left in SORTPARM.DAT, sorts the named work file in place and starts the report
// again, leaving the request where it is. A request it cannot carry out is shown
// on row 24; after a key the request and the work files are removed, so that the
// next start of any report begins afresh, and the report menu comes back. A signal
// that ends SORTER removes them too, with its temporary and the report date.
#include "outside/sorter.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/console.h"
#include "framework/forms.h"
#include "outside/sort.h"
#include "platform/signals.h"
#include "platform/temporaries.h"
#include "platform/write.h"
#include "records/handoff.h"
#include "records/sortreq.h"
#include "reports/programs.h"

namespace programs {

namespace {

constexpr std::size_t WRITE_PIECE = 1 << 20;

// The temporary SORTER sorts into, named here while it exists (empty otherwise),
// where a signal's handler can read it.
char sorting_name[40] = {};

// What a signal that ends SORTER removes: its temporary, the request, the work
// files and the report date. The run cannot go on without SORTER, the report
// started afresh asks again, and one started by hand would take a stale date.
constexpr std::array<const char*, records::WORK_FILE_NAMES.size() + 4> REMOVED_AT_END = [] {
  std::array<const char*, records::WORK_FILE_NAMES.size() + 4> names{};
  std::size_t i = 0;
  for (const char* name : records::WORK_FILE_NAMES) names[i++] = name;
  names[i++] = records::SORT_REQUEST_FILE.data();
  names[i++] = records::HAND_OFF_FILE.data();
  names[i++] = sorting_name;
  return names;  // and the null pointer that ends the list
}();

bool read_all(int fd, char* bytes, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// The request's bytes; false when there is no request file to read.
bool read_request(std::string& bytes) {
  int fd = ::open(std::string(records::SORT_REQUEST_FILE).c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    std::size_t size = static_cast<std::size_t>(st.st_size);
    if (size > records::SORT_REQUEST_LENGTH) size = records::SORT_REQUEST_LENGTH;
    bytes.resize(size);
    ok = read_all(fd, bytes.data(), size);
  }
  ::close(fd);
  return ok;
}

// The report cannot print what it asked for: its request and its work files go,
// and the next start of any report begins afresh.
[[noreturn]] void refuse(framework::Console& con, const std::string& problem) {
  records::delete_sort_request();
  records::delete_work_files();
  framework::leave_with_message(con, problem + " - PRESS ANY KEY");
}

}  // namespace

std::string sort_in_place(std::string_view name, std::size_t length,
                          const std::function<bool()>& before_rename) {
  const std::string file(name);
  const std::string sort_file = "SORT FILE " + file;
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return sort_file + " IS MISSING";
    if (errno == ELOOP) return sort_file + " IS NOT A REGULAR FILE";
    return sort_file + " CANNOT BE READ";
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return sort_file + " IS NOT A REGULAR FILE";
  }
  std::size_t size = static_cast<std::size_t>(st.st_size);
  if (length == 0 || size % length != 0) {
    ::close(fd);
    return sort_file + " IS NOT WHOLE RECORDS";
  }
  // The records are read into memory, not mapped: a file cut while SORTER reads
  // it is a short read, never a fault.
  LargeBuffer<char> held(size);
  bool read = read_all(fd, held.data(), size);
  ::close(fd);
  if (!read) return sort_file + " CANNOT BE READ";
  const char* data = held.data();
  std::string_view bytes(data, size);
  std::vector<uint32_t> order = sort_order(bytes, length);

  // The sorted records beside the old file, on disk before they take its name by
  // a rename, and the directory on disk after it: SORTER stopped at any point,
  // the machine too, leaves the work file whole, sorted or not.
  records::delete_sort_temporaries(file);  // left by a run of ours that was stopped
  const std::string pattern = records::sort_temporary_pattern(file);
  if (pattern.size() >= sizeof sorting_name) return sort_file + " CANNOT BE WRITTEN";
  std::memcpy(sorting_name, pattern.c_str(), pattern.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  int out = platform::make_temporary_file(sorting_name);
  const std::string temporary = sorting_name;
  auto forget_temporary = [] {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    sorting_name[0] = '\0';
  };
  if (out < 0) {
    forget_temporary();
    return sort_file + " CANNOT BE WRITTEN";
  }
  bool ok = fchmod(out, st.st_mode & 0777) == 0;
  // The records gathered in their new order, a large piece at a time.
  const std::size_t per_piece = std::max<std::size_t>(1, WRITE_PIECE / length);
  std::string piece(per_piece * length, '\0');
  for (std::size_t i = 0; ok && i < order.size();) {
    std::size_t n = std::min(per_piece, order.size() - i);
    char* to = piece.data();
    for (std::size_t k = 0; k < n; ++k, ++i, to += length)
      std::memcpy(to, data + std::size_t{order[i]} * length, length);
    ok = platform::write_all(out, std::string_view(piece.data(), n * length)) == 0;
  }
  ok = ok && fdatasync(out) == 0;
  ok = ::close(out) == 0 && ok;
  if (ok && before_rename) ok = before_rename();
  if (ok) ok = ::rename(temporary.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  forget_temporary();
  if (!ok) return sort_file + " CANNOT BE WRITTEN";
  int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  return {};
}

void sorter(framework::Console& con) { sort_and_start(con, {}); }

void sort_and_start(framework::Console& con, const std::function<bool()>& before_rename) {
  // 1. Start-up.
  framework::setup_function_keys(con);
  platform::set_removed_at_end(REMOVED_AT_END.data());
  con.ending = records::delete_report_date;  // a raise at a message ends the run too
  framework::clear_screen(con);
  framework::show_at(con, 12, 36, "PLEASE WAIT");
  con.screen.refresh();

  // 2. The request, checked before anything is touched.
  std::string bytes;
  if (!read_request(bytes)) refuse(con, "SORT REQUEST SORTPARM.DAT IS MISSING");
  records::CheckedRequest checked = records::check_sort_request(bytes);
  if (!checked.problem.empty()) refuse(con, checked.problem);
  const records::SortRequest& request = checked.request;

  // 3. The file sorted in place.
  std::string problem =
      sort_in_place(request.file, static_cast<std::size_t>(request.record_length), before_rename);
  if (!problem.empty()) refuse(con, problem);

  // 4. The report again, with the request where it was.
  if (!framework::start_program(con, request.program))
    refuse(con, "PROGRAM " + request.program + " NOT FOUND");
}

}  // namespace programs
