// The work files, the sort request and the phase test of the two-phase reports.
#include "records/sortreq.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/descriptors.h"
#include "platform/signals.h"
#include "platform/temporaries.h"
#include "platform/write.h"
#include "records/files.h"
#include "records/handoff.h"

namespace records {

namespace {

constexpr std::array<std::string_view, 8> TWO_PHASE_REPORTS = {"RPT02", "RPT04", "RPT05", "RPT06",
                                                               "RPT09", "RPT10", "RPT13", "RPT14"};
constexpr std::array<std::string_view, 3> SORTABLE_FILES = {"DATA01.RDX", "WORKDETL.DAT",
                                                            "WORKDETL.RDX"};
constexpr std::size_t WRITE_PIECE = 64 * 1024;

// What an ending signal removes once a report has begun: every work file, the
// request and the report date, names fixed beforehand, as the signal's handler
// cannot make them.
constexpr std::array<const char*, WORK_FILE_NAMES.size() + 3> REMOVED_AT_END = [] {
  std::array<const char*, WORK_FILE_NAMES.size() + 3> names{};
  for (std::size_t i = 0; i < WORK_FILE_NAMES.size(); ++i) names[i] = WORK_FILE_NAMES[i];
  names[WORK_FILE_NAMES.size()] = SORT_REQUEST_FILE.data();
  names[WORK_FILE_NAMES.size() + 1] = HAND_OFF_FILE.data();
  return names;  // and the null pointer that ends the list
}();

// Text blank-filled or cut to width.
std::string field(std::string_view text, std::size_t width) {
  std::string f(text.substr(0, width));
  f.resize(width, ' ');
  return f;
}

// A field without the blanks that fill it.
std::string_view trimmed(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// A fresh file under name: whatever was there (a link included) is removed first,
// and the file is made only if nothing has come back in its place.
int create_fresh(const std::string& name) {
  ::unlink(name.c_str());
  return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Up to limit bytes of a regular file, never following a link or waiting on a pipe;
// false when there is no such file. handed tells whether the program that started
// this one left the file open for it.
bool read_small_file(std::string_view name, std::size_t limit, std::string& bytes, bool& handed) {
  handed = false;
  int fd = ::open(std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handed = !platform::descriptors_open_on(st, fd).empty();
  bytes.assign(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    ssize_t n = ::read(fd, bytes.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return true;
}

}  // namespace

std::string_view work_file_name(WorkFile file) {
  return WORK_FILE_NAMES[static_cast<std::size_t>(file)];
}

bool is_two_phase_report(std::string_view program) {
  for (std::string_view p : TWO_PHASE_REPORTS)
    if (p == program) return true;
  return false;
}

bool is_sortable_file(std::string_view file) {
  for (std::string_view f : SORTABLE_FILES)
    if (f == file) return true;
  return false;
}

std::string sort_request_record(const SortRequest& request) {
  std::string record = field(request.program, 10);
  record += request.kind;
  record += field(request.file, 14);
  unsigned char length[4];
  float_to_single(request.record_length, length);
  record.append(reinterpret_cast<const char*>(length), 4);
  record.resize(SORT_REQUEST_LENGTH, ' ');
  return record;
}

CheckedRequest check_sort_request(std::string_view bytes) {
  CheckedRequest checked;
  if (bytes.size() < SORT_REQUEST_LENGTH) {
    checked.problem = "SORT REQUEST IS INCOMPLETE";
    return checked;
  }
  SortRequest& r = checked.request;
  r.program = trimmed(bytes.substr(0, 10));
  r.kind = bytes[10];
  r.file = trimmed(bytes.substr(11, 14));
  unsigned char length[4];
  for (int i = 0; i < 4; ++i) length[i] = static_cast<unsigned char>(bytes[25 + i]);
  r.record_length = single_to_float(length);
  if (!is_two_phase_report(r.program))
    checked.problem = "SORT REQUEST NAMES AN UNKNOWN PROGRAM";
  else if (!is_sortable_file(r.file))
    checked.problem = "SORT REQUEST NAMES AN UNKNOWN FILE";
  else if (!(r.record_length >= 1 && r.record_length <= LONGEST_SORT_RECORD &&
             std::trunc(r.record_length) == r.record_length))
    checked.problem = "SORT REQUEST GIVES A WRONG RECORD LENGTH";
  return checked;
}

bool sorted_records_ready(framework::Console& con, std::string_view program, char kind,
                          WorkFile file, std::size_t record_length) {
  leave_cleanly(con);
  std::string bytes;
  bool handed = false;
  bool found = read_small_file(SORT_REQUEST_FILE, SORT_REQUEST_LENGTH, bytes, handed);
  delete_sort_request();
  // Only this program's own request, and only one of this run: SORTER hands the
  // request on open as the report handed it to SORTER, so a request found on disk
  // by a report started from the menu or by hand was left by an earlier run, and
  // its records may answer questions the report has not asked this time. Another
  // report's request names another work file, or the same file holding other
  // records.
  bool ours = found && handed && bytes.size() >= 11 &&
              std::string_view(bytes).substr(0, 10) == field(program, 10) && bytes[10] == kind;
  if (ours && work_file_sorted(file, record_length)) return true;
  // A sort cut short leaves the work file as the extraction wrote it, and maybe
  // SORTER's temporary beside it: the report begins again as if no request had
  // been there.
  delete_work_files();
  return false;
}

bool work_file_sorted(WorkFile file, std::size_t record_length) {
  const std::string name(work_file_name(file));
  struct stat st {};
  if (record_length == 0 || lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  RandomFile work;
  if (!work.open(name, record_length) || work.size_bytes() % record_length != 0) return false;
  // Each record against the one before it, where the file is mapped.
  const char* records = work.count() ? work.record(1).data() : nullptr;
  for (std::size_t at = record_length; at < work.size_bytes(); at += record_length)
    if (std::memcmp(records + at - record_length, records + at, record_length) > 0) return false;
  return !work.changed();
}

void leave_cleanly(framework::Console& con) {
  con.leaving = [] {
    platform::set_removed_at_end(nullptr);
    delete_work_files();
    delete_sort_request();
  };
  con.ending = delete_report_date;
  platform::set_removed_at_end(REMOVED_AT_END.data());
}

namespace {

constexpr std::string_view SORTING = ".SORTING";

// The stem of SORTER's temporaries of a sortable file, or empty.
std::string_view sorted_file_of(std::string_view stem) {
  return stem.ends_with(SORTING) ? stem.substr(0, stem.size() - SORTING.size())
                                 : std::string_view{};
}

}  // namespace

std::string sort_temporary_pattern(std::string_view file) {
  return platform::temporary_pattern(std::string(file) + std::string(SORTING));
}

void delete_sort_temporaries(std::string_view file) {
  platform::remove_leftovers({},
                             [&](std::string_view stem) { return sorted_file_of(stem) == file; });
}

WorkFileWriter::WorkFileWriter(framework::Console& con, WorkFile file) : con_(con), file_(file) {
  // From the first work file on, every way out removes them all.
  leave_cleanly(con_);
  fd_ = create_fresh(std::string(work_file_name(file_)));
  if (fd_ < 0) fail();
  buffer_.reserve(WRITE_PIECE);
}

WorkFileWriter::~WorkFileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void WorkFileWriter::append(std::string_view record) {
  buffer_.append(record);
  ++records_;
  if (buffer_.size() >= WRITE_PIECE) flush();
}

void WorkFileWriter::flush() {
  if (platform::write_all(fd_, buffer_) != 0) fail();
  buffer_.clear();
}

void WorkFileWriter::finish() {
  if (fd_ < 0) return;
  flush();
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail();
}

void WorkFileWriter::fail() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // The report cannot go on: its work files, this half-written one among them,
  // are of no more use.
  delete_work_files();
  framework::leave_with_message(con_, "WORK FILE " + std::string(work_file_name(file_)) +
                                          " CANNOT BE WRITTEN - PRESS ANY KEY");
}

void delete_work_file(WorkFile file) { ::unlink(std::string(work_file_name(file)).c_str()); }

void delete_work_files() {
  for (const char* name : WORK_FILE_NAMES) ::unlink(name);
  platform::remove_leftovers(
      {}, [](std::string_view stem) { return is_sortable_file(sorted_file_of(stem)); });
}

bool write_sort_request(const SortRequest& request) {
  int fd = create_fresh(std::string(SORT_REQUEST_FILE));
  if (fd < 0) return false;
  // The descriptor stays open, for SORTER and the report it starts again: the
  // mark of a request of this run. Deleting the request closes it.
  bool ok = platform::write_all(fd, sort_request_record(request)) == 0 && platform::hand_on(fd);
  if (!ok) {
    ::close(fd);
    delete_sort_request();
  }
  return ok;
}

void delete_sort_request() {
  const std::string name(SORT_REQUEST_FILE);
  struct stat st {};
  if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    for (int fd : platform::descriptors_open_on(st)) ::close(fd);
  ::unlink(name.c_str());
}

void hand_to_sorter(framework::Console& con, WorkFile file, std::string_view program, char kind,
                    std::size_t record_length) {
  SortRequest request{.program = std::string(program),
                      .kind = kind,
                      .file = std::string(work_file_name(file)),
                      .record_length = static_cast<float>(record_length)};
  // What this phase found damaged cannot wait for the closing question, which
  // the next program asks: it is told now.
  if (!con.damage.empty()) {
    std::string told = damage_line(con) + " - PRESS ANY KEY";
    if (told.size() > 80) told = con.damage + " - PRESS ANY KEY";  // what matters first
    told.resize(std::min<std::size_t>(told.size(), 80));
    framework::show_message(con, told);
    con.keyboard.drop_typed_keys();
    framework::wait_key(con);
    clear_damage(con);
  }
  std::string message;
  if (!write_sort_request(request)) {
    message = "FILE SORTPARM.DAT CANNOT BE WRITTEN - PRESS ANY KEY";
  } else if (!framework::start_program(con, "SORTER")) {
    message = "PROGRAM SORTER NOT FOUND - PRESS ANY KEY";
    delete_sort_request();
  }
  delete_work_files();
  framework::leave_with_message(con, message);
}

}  // namespace records
