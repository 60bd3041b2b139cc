// The hand-off to the sort utility SORTER: the work files a report may make, the
// sort request in SORTPARM.DAT, and the test by which a report started again by
// SORTER knows that its records are sorted.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "framework/console.h"

namespace records {

// The only files a report creates or deletes, besides HDRREC.DAT and SORTPARM.DAT.
// Nothing else can be named to the routines below.
enum class WorkFile { DATA01_RDX, WORKDETL_DAT, WORKDETL_RDX, TEMPDETL_DAT, TESTDATE_DAT };
// Their names, in the order of WorkFile.
inline constexpr std::array<const char*, 5> WORK_FILE_NAMES = {
    "DATA01.RDX", "WORKDETL.DAT", "WORKDETL.RDX", "TEMPDETL.DAT", "TESTDATE.DAT"};

std::string_view work_file_name(WorkFile file);

inline constexpr std::string_view SORT_REQUEST_FILE = "SORTPARM.DAT";
inline constexpr std::size_t SORT_REQUEST_LENGTH = 50;
// The longest record SORTER sorts: a DATA01.DAT record.
inline constexpr std::size_t LONGEST_SORT_RECORD = 510;

// Record 1 of SORTPARM.DAT: the program to start after sorting, the request kind
// ('2' from RPT05, '1' from every other report), the file to sort and its record
// length.
struct SortRequest {
  std::string program;      // bytes 1-10, blank-filled
  char kind = '1';          // byte 11
  std::string file;         // bytes 12-25, blank-filled
  float record_length = 0;  // bytes 26-29, single-precision value
};

// The 50 bytes of the request record; bytes 30-50 are blanks.
std::string sort_request_record(const SortRequest& request);

// What SORTER makes of the bytes of SORTPARM.DAT: the request, and what is wrong
// with it (empty when SORTER can carry it out, as far as the bytes tell). Only a
// two-phase report may be named, only one of the sortable work files, and a whole
// record length from 1 to 510.
struct CheckedRequest {
  SortRequest request;
  std::string problem;  // "SORT REQUEST NAMES AN UNKNOWN FILE", ...
};
CheckedRequest check_sort_request(std::string_view bytes);

// The programs that run in two phases around SORTER, and the files SORTER sorts.
bool is_two_phase_report(std::string_view program);
bool is_sortable_file(std::string_view file);

// The phase test, the first thing a two-phase report does: a request in
// SORTPARM.DAT is read and the file deleted. True (the printing phase) only when
// the request was written in this run (SORTER hands it on open, as
// write_sort_request left it), names this program and carries its kind, and the
// work file it names is whole records of record_length in ascending byte order,
// as SORTER leaves it. A request of an earlier run, one left by another report,
// none, or one whose sort was cut short (SORTER stopped before its sorted file
// took the work file's name) means the extraction phase, and the work files and
// SORTER's temporaries are removed. From here on every way out of the report
// removes them too (leave_cleanly).
bool sorted_records_ready(framework::Console& con, std::string_view program, char kind,
                          WorkFile file, std::size_t record_length);

// Whether the work file is whole records of record_length in ascending byte
// order (equal records side by side): one pass over the file. False when it is
// missing, not a plain file (a link included), cannot be read, or is cut while
// it is read.
bool work_file_sorted(WorkFile file, std::size_t record_length);

// From now on, every way out of the program removes the work files, the sort
// request and SORTER's temporaries, but the hand to SORTER: a leave for the
// menu, whatever led to it (F1, "N", a message), and a signal that ends it. A
// way out that ends the run (a signal, a raise out of the program) removes
// HDRREC.DAT too, which the report removes on its normal way out: a report
// started by hand later would take a stale date for its own.
void leave_cleanly(framework::Console& con);

// The temporary SORTER sorts into beside the work file file, mkstemp's pattern
// of a temporary of the suite: "WORKDETL.DAT.SORTING.trainrec-XXXXXX". A stop
// before its rename leaves it behind.
std::string sort_temporary_pattern(std::string_view file);
// Removes the temporaries of that pattern beside file that
// platform::remove_leftovers takes for a gone writer's (plain files of one name,
// unlocked, a day old). Anything else of a like name stays.
void delete_sort_temporaries(std::string_view file);

// A work file written anew: "delete and create anew" removes the name and makes a
// fresh file that did not exist and is not reached through a link. Records are
// kept in a buffer and written in large pieces. Any failure to create or write it
// shows "WORK FILE name CANNOT BE WRITTEN - PRESS ANY KEY" on row 24, removes the
// work files, waits for a key and goes back to HRMENU. Making one calls
// leave_cleanly first, so that no way out leaves a work file behind.
class WorkFileWriter {
 public:
  WorkFileWriter(framework::Console& con, WorkFile file);
  WorkFileWriter(const WorkFileWriter&) = delete;
  WorkFileWriter& operator=(const WorkFileWriter&) = delete;
  ~WorkFileWriter();

  void append(std::string_view record);
  // Writes what is buffered and closes the file.
  void finish();
  std::size_t records() const { return records_; }

 private:
  void flush();
  [[noreturn]] void fail();

  framework::Console& con_;
  WorkFile file_;
  int fd_ = -1;
  std::string buffer_;
  std::size_t records_ = 0;
};

// Removes a work file (a link of that name is removed, never what it leads to).
// Nothing happens when there is none.
void delete_work_file(WorkFile file);
// Removes every work file and SORTER's temporaries beside them: what a report
// leaves when it cannot go on.
void delete_work_files();

// The end of the extraction phase: writes the request to SORTPARM.DAT and starts
// SORTER in place of the report. Damage the phase noted (note_damage) is shown
// first, until a key, as the closing question of the next program cannot tell it. When the request
// cannot be written or SORTER cannot be started, the request and the work files are removed, the
// message stands on row 24 until a key, and the report goes back to HRMENU. Never returns.
[[noreturn]] void hand_to_sorter(framework::Console& con, WorkFile file, std::string_view program,
                                 char kind, std::size_t record_length);

// Writes SORTPARM.DAT anew (never through a link) and keeps it open for the
// programs this one starts, which tells them that the request is of their run;
// false when it cannot be written.
bool write_sort_request(const SortRequest& request);

// Removes SORTPARM.DAT, and closes the descriptors of it this program holds.
void delete_sort_request();

}  // namespace records
